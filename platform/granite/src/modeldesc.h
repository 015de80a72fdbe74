// The description of a model, as read from a model file (see
// docs/model-format.md): what the session builds toolkit objects from.
#pragma once

#include "granite/stub.h"
#include "granite/stub_curves.h"
#include "granite/stub_surfaces.h"
#include "granite/xstring.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace granite {
namespace detail {

// The kind named by the first header line.
enum class HeaderKind { Part, Assembly, Neutral, InstAssembly, InstPart };
enum class ModelClass { Part, Assembly, ProEAssembly };

enum class AttributeType { General, Other, Color, Name };

struct AttributeDesc {
    bool null = false; // an empty item in the list
    AttributeType type = AttributeType::General;
    bool hasTarget = false;
    std::int32_t targetKind = 1;
    std::int32_t targetItem = -1;
    // General attributes.
    xstring name;
    bool hasDescriptor = true;
    std::int32_t category = 1;
    xany value;
    // Colour attributes.
    bool hasColor = false;
    double color[3] = {0.0, 0.0, 0.0};
    bool hasHighlight = false;
    double highlight[3] = {0.0, 0.0, 0.0};
    double ambient = 0.0, diffuse = 0.0, specular = 0.0, shininess = 0.0, transparency = 0.0,
           extraScalar = 0.0;
    std::int32_t extraInteger = 0;
    // Name attributes.
    xstring text;
    // The reference of an assembly's attribute (any type).
    bool hasReference = false;
    bool hasReferencePath = false;
    std::vector<std::int32_t> referencePath;
};

using AttributeLists = std::map<std::int32_t, std::vector<AttributeDesc>>;

// ---- Topology of bodies, and derivations (section 5.11 of the format) ---

struct DerivationEntryDesc {
    bool null = false; // an empty item in the entry list
    std::int32_t id = 0;
    std::int32_t kind = 0;
};

// What an item derives from; absent: the item has no derivation.
struct DerivationDesc {
    bool present = false;
    std::vector<DerivationEntryDesc> entries;
};

struct VertexDesc {
    std::int32_t id = 0;
    double point[3] = {0.0, 0.0, 0.0};
};

// One loop of a face: the ids of its edges, in order.
struct LoopDesc {
    bool null = false; // an empty item in the loop list
    std::vector<std::int32_t> edges;
};

// Two optional ids: an edge's faces (side 0, side 1) or vertices (start, end).
struct IdPairDesc {
    bool has[2] = {false, false};
    std::int32_t ids[2] = {0, 0};
};

struct FaceDesc {
    std::int32_t id = 0;
    std::int32_t sense = 1;
    std::int32_t status = 0;
    bool hasSurface = false;
    std::int32_t surface = 0; // id in surfaces
    bool hasLoops = false;    // false: the face has no loop list
    std::vector<LoopDesc> loops;
    AttributeLists attributes;
    DerivationDesc derivation;
};

struct EdgeDesc {
    std::int32_t id = 0;
    IdPairDesc faces;
    std::int32_t orientations[2] = {1, 0};
    bool hasGeometry = false; // vertices given: a geometry record
    IdPairDesc vertices;
    bool hasCurve = false; // a curve given: a geometry record with that curve
    std::int32_t curve = 0;
    std::shared_ptr<const gstub::CurveSpec> bsplineForm; // null: none
    AttributeLists attributes;
    DerivationDesc derivation;
};

// A list of edge ids of a body: every edge when not given, none for null.
struct EdgeListDesc {
    bool given = false;
    bool hasList = false;
    std::vector<std::int32_t> edges;
};

struct TopologyDesc {
    std::vector<VertexDesc> vertices;
    std::vector<FaceDesc> faces;
    std::vector<EdgeDesc> edges;
    EdgeListDesc edgeList;
    EdgeListDesc registrationEdges;
};

struct BoxDesc {
    bool present = false;
    double min[3] = {0.0, 0.0, 0.0};
    double max[3] = {0.0, 0.0, 0.0};
};

// One correspondence of a conversion: its result item (none, a face of that
// number, or a plain item of that number) and its source ids.
struct CorrespondenceDesc {
    bool null = false;
    enum class Result { None, Face, Item } result = Result::None;
    std::int32_t id = 0;
    std::vector<std::int32_t> sourceIds;
};

// What converting a body yields.
struct ConversionDesc {
    bool hasResult = true;
    bool succeeded = true;
    bool hasBodies = false; // false: the body itself
    std::vector<std::int32_t> bodies;
    std::vector<CorrespondenceDesc> correspondences;
};

struct BodyDesc {
    std::int32_t id = 0;
    BoxDesc box;
    AttributeLists attributes;
    bool flag = false;
    ConversionDesc conversion;
    TopologyDesc topology;
};

// Models hold millions of face and edge items, most without attributes.
struct FaceItemDesc {
    std::int32_t id = 0;
    std::unique_ptr<AttributeLists> attributes; // null: none
    std::unique_ptr<DerivationDesc> derivation; // null: none
};

struct BodyItemDesc {
    bool null = false;
    std::int32_t id = 0;
    bool hasBody = false;
    std::int32_t body = 0; // id in bodies
    bool hasOwnerType = false;
    std::int32_t ownerType = 0; // of the owner entry an assembly finds for the item
    AttributeLists attributes;
};

struct CurveItemDesc {
    bool null = false;
    std::int32_t id = 0;
    bool hasEntity = false;
    std::int32_t entity = 0;
    std::int32_t status = 0;
    BoxDesc box;
    AttributeLists attributes;
    std::shared_ptr<const gstub::CurveSpec> bsplineForm; // null: none
};

struct OwnerDesc {
    std::int32_t status = 0;
    std::map<std::int32_t, std::vector<std::int32_t>> items; // ids by item kind
};

struct LayerItemDesc {
    bool null = false;
    std::int32_t kind = 0;
    std::int32_t id = 0;
    bool hasOwner = false; // kind 0 only
    OwnerDesc owner;
};

struct LayerDesc {
    bool null = false;
    std::int32_t id = 0;
    xstring name;
    std::int32_t state = 0;
    bool hasItems = false;
    std::vector<LayerItemDesc> items;
    bool hasSolid = false;
    std::int32_t solid = 0; // id in bodies
};

// Datum lists, indexed by DatumKind.
enum DatumKind { kDatumPoints, kDatumAxes, kDatumPlanes, kDatumKinds };

// An optional triple of a datum's geometry.
struct TripleDesc {
    bool present = false;
    double xyz[3] = {0.0, 0.0, 0.0};
};

struct DatumDesc {
    bool null = false; // an empty item in the list
    std::int32_t id = 0;
    AttributeLists attributes;
    bool hasGeometry = false;
    TripleDesc point;                // datum points
    TripleDesc start, end;           // datum axes: the line's end points
    TripleDesc origin, zAxis, xAxis; // datum planes: the coordinate system
    bool hasFeature = false;
    std::int32_t feature = 0; // id in the model's features
};

struct FeatureDesc {
    std::int32_t id = 0;
    std::int32_t type = 0;
    bool hasItems = false;
    std::vector<std::int32_t> items; // item ids
    AttributeLists attributes;
};

struct MaterialDesc {
    xstring name;
    std::map<std::int32_t, xany> properties; // by toolkit property index
};

struct FacetVertexDesc {
    bool null = false;
    bool hasPoint = false;
    double point[3] = {0.0, 0.0, 0.0};
};

struct FacetDesc {
    bool null = false;
    bool hasIndices = false;
    std::vector<std::int32_t> indices;
    bool hasNormal = false;
    double normal[3] = {0.0, 0.0, 0.0};
};

struct FacetSetDesc {
    bool null = false;
    std::int32_t id = 0;
    bool hasVertices = false;
    std::vector<FacetVertexDesc> vertices;
    bool hasFacets = false;
    std::vector<FacetDesc> facets;
    AttributeLists attributes;
};

struct ComponentDesc {
    xstring name;
    xstring fileName;
    std::string fileNameUtf8;
    std::int32_t state = 2; // tracker state when the model cannot be had
    std::int32_t id = 0;    // by default the position in the list, from 1
    bool hasType = false;   // else from the component's file
    std::int32_t type = 1;
    xstring modelName;
    bool hasProeFileName = false;
    xstring proeFileName;
    bool hasPlacement = true;
    // Toolkit layout: row-major, the translation in the fourth row.
    double placement[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    AttributeLists attributes;
};

struct ListedComponentDesc {
    bool null = false;
    bool hasPath = true;
    std::vector<std::int32_t> path;
};

struct TrackerEntryDesc {
    bool null = false;
    bool hasNames = true;
    std::vector<xstring> names;
    std::int32_t state = 2;
};

// One reference of an annotation to geometry.
struct ReferenceDesc {
    std::uint32_t type = 0;
    std::int32_t entity = -1;
    bool hasPath = false;
    std::vector<std::int32_t> path;
    TripleDesc position, direction;
};

// The plane an annotation lies in.
struct AnnotationPlaneDesc {
    bool hasCsys = false;
    TripleDesc origin, zAxis, xAxis;
    double textAngle = 0.0;
    std::int32_t entity = -1;
    bool hasPath = false;
    std::vector<std::int32_t> path;
};

struct DatumRefDesc {
    bool null = false;
    std::uint32_t type = 0;
    std::int32_t entity = -1;
    std::int32_t modifier = 0;
};

enum class AnnotationKind { Note, Dimension, Gtol, Other };

// A tolerance value of a geometric tolerance.
struct ToleranceValueDesc {
    double value = 0.0;
    std::int32_t places = 0;
};

struct AnnotationDesc {
    std::int32_t id = 0;
    AnnotationKind kind = AnnotationKind::Other;
    xstring name;
    bool hasReferences = false;
    std::vector<ReferenceDesc> references;
    bool hasPlane = false;
    AnnotationPlaneDesc plane;
    // Notes.
    bool hasLines = false;
    std::vector<xstring> lines;
    // Tolerances: the three compartments' datum references.
    bool hasDatumRefs[3] = {false, false, false};
    std::vector<DatumRefDesc> datumRefs[3];
    // Dimensions.
    std::int32_t dimType = 0;
    bool dimHasReferences = true;
    bool fractional = false;
    std::int32_t places = 0;
    std::int32_t denominator = 1;
    double overrideValue = 0.0;
    double value = 0.0;
    // Tolerances.
    std::int32_t attachment = 0;
    bool hasOwner = false;
    std::int32_t owner = 0; // id in annotations
    std::int32_t groupKey = 0;
    std::int32_t secondGroupKey = 0;
    std::int32_t characteristic = 0;
    xstring text;
    xstring extraText;
    bool hasRowTexts = false;
    std::vector<xstring> rowTexts;
    bool hasDatumTexts[3] = {false, false, false};
    std::vector<xstring> datumTexts[3];
    std::map<std::int32_t, ToleranceValueDesc> values; // by value index 0, 1, 2, 4, 5
    std::int32_t materialCondition = 0;
    std::int32_t zoneModifier = 0;
    std::int32_t projectionKind = 0;
    bool composite = false;
    bool secondRow = false;
};

// An item of the model's annotation list.
struct AnnotationElementDesc {
    bool null = false;   // an empty item
    bool element = true; // false: an object that is no annotation element
    std::int32_t type = 0;
    std::int32_t sourceId = 0;
    std::int32_t excluded = 0;
    bool hasAnnotation = false;
    std::int32_t annotation = 0; // id in annotations
};

// A surface of the model's surface list: faces name it by id.
struct SurfaceDesc {
    std::int32_t id = 0;
    gstub::SurfaceSpec spec;
    // A ruled surface's generators: the curves of these ids.
    bool hasFirst = false, hasSecond = false;
    std::int32_t first = 0, second = 0;
};

struct ModelDesc {
    std::string path;     // resolved path
    std::string fileName; // name on disk
    std::string stem;     // fileName without version suffix and extension
    HeaderKind kind = HeaderKind::Part;
    std::vector<std::string> headerLines;

    xstring name;
    std::int32_t typeCode = 1;
    ModelClass modelClass = ModelClass::Part;
    std::uint32_t lengthUnit = 0;
    std::uint32_t massUnit = 0;
    double unitFactor = 1.0;
    xstring headerText;
    xstring versionText;
    std::int32_t nameStatus = 0;
    AttributeLists attributes;
    BoxDesc box;
    std::vector<BodyDesc> bodies;
    bool hasSolidBody = false;
    std::int32_t solidBody = 0; // id in bodies
    double angularTolerance = 0.0;
    double linearTolerance = 0.0;
    std::vector<SurfaceDesc> surfaces;
    std::vector<FaceItemDesc> faceItems;
    std::vector<FaceItemDesc> edgeItems; // the same shape as face items
    bool hasBodyItems = false;
    std::vector<BodyItemDesc> bodyItems;
    std::vector<gstub::CurveSpec> curves; // the geometry of curve entities, by entity number
    bool hasCurveItems = false;
    std::vector<CurveItemDesc> curveItems;
    bool hasLayers = false;
    std::vector<LayerDesc> layers;
    bool hasDatums[kDatumKinds] = {false, false, false};
    std::vector<DatumDesc> datums[kDatumKinds];
    std::vector<FeatureDesc> features;
    bool hasMaterial = false;
    MaterialDesc material;
    bool hasFacetSets = false;
    std::vector<FacetSetDesc> facetSets;
    std::vector<ComponentDesc> components;
    std::vector<TrackerEntryDesc> tracker;
    bool hasListed = false;
    std::vector<ListedComponentDesc> listed;
    xstring instanceName; // the component of a part instance file
    xstring instanceFileName;
    std::vector<AnnotationDesc> annotations;
    bool hasAnnotationElements = false;
    std::vector<AnnotationElementDesc> annotationElements;
    std::vector<gstub::Fault> faults;
    std::vector<gstub::None> none;

    bool isAssembly() const { return modelClass != ModelClass::Part; }
};

struct ReadResult {
    std::shared_ptr<const ModelDesc> desc; // null when refused
    std::string error;                     // why it was refused
};

ReadResult readModelFile(const std::string& path);
// Parses the contents of a model file; `path` gives the file name defaults.
ReadResult parseModelFile(const std::string& contents, const std::string& path);

// The none switch of a model-file name; false when the name is unknown.
bool noneFromName(const std::string& name, gstub::None& out);
const char* noneName(gstub::None what);

} // namespace detail
} // namespace granite
