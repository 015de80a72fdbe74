/*
 * Drives a ZEF::PROEProducer over one file the way a host application would and records what it
 * answers. Run walks the objects depth first from the root id, turns each loaded one into an
 * ObjectRecord through Describe, and follows the child and reference ids that record gathered.
 * Pass and ReadBodiesFromThreads walk with a stack of ids instead and keep only counts, keys and
 * B-rep reads, the latter spreading the bodies over threads. The walks share one order of calls:
 * build a ProducerSetup, construct the producer, BeginProcess, load objects, EndProcess. The setup
 * must outlive the producer, which is handed pointers into it. Query asks about the file without
 * starting a process, and ToJson turns the records into JSON.
 */
#include "host_driver.h"

#include "granite/stub.h"
#include "zef/annotation.h"
#include "zef/brep.h"
#include "zef/component.h"
#include "zef/curve.h"
#include "zef/exceptions.h"
#include "zef/extension_data.h"
#include "zef/fileinfo.h"
#include "zef/layer.h"
#include "zef/mesh.h"
#include "zef/object.h"
#include "zef/physical_material_extension_data.h"
#include "zef/pmi3da_extension_data.h"
#include "zef/processor_extension_data.h"
#include "zef/style.h"
#include "zef/surface.h"
#include "zef/util.h"
#include "zef/workfeature.h"
#include "zef_proe/producer.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <unordered_set>

namespace zefhost {

namespace {

// The JSON library expects its strings in UTF-8, so UTF-16 text from the interfaces goes through
// here before it becomes a fact or a key.
std::string U8(const ZEF::UTF16String& s) {
    return ZEF::UTF8String(s);
}

std::string IsoTime(const ZEF::Time& t) {
    char buffer[64];
    t.ToISO8601(buffer);
    return buffer;
}

// Every unit fact is present; null when the object does not specify it.
void DescribeUnits(const ZEF::IUnit& unit, nlohmann::json& facts) {
    // The getters share one signature, so a table of member pointers pairs each with its JSON key.
    // A further unit needs only a row here, and it then shows up in the facts of files, work
    // features, meshes, assemblies, instances, parts and breps alike.
    const std::pair<const char*,
                    ZEF::IsValueSpecifiedEnum (ZEF::IUnit::*)(ZEF::UnitTypeEnum&) const>
        units[] = {{"lengthUnit", &ZEF::IUnit::LengthUnit},
                   {"displayLengthUnit", &ZEF::IUnit::DisplayLengthUnit},
                   {"displayAngleUnit", &ZEF::IUnit::DisplayAngleUnit}};
    for (const auto& [name, getter] : units) {
        ZEF::UnitTypeEnum u = ZEF::kUnitUnknown;
        // The enum is stored as its plain number. A default-built json value is null, which keeps
        // the key present for a unit that is not specified.
        facts[name] = (unit.*getter)(u) == ZEF::kSpecified ? nlohmann::json(static_cast<int>(u))
                                                           : nlohmann::json();
    }
}

nlohmann::json DescribeFileProperties(const ZEF::FileProperties* properties) {
    // Returning nullptr makes a JSON null, so a caller that stores the result still gets a
    // "fileProperties" key, and null (no properties object) stays distinct from an object whose
    // custom properties are empty.
    if (!properties)
        return nullptr;
    nlohmann::json j = nlohmann::json::object();
    ZEF::UTF16String text;
    if (properties->OriginalSystem(text) == ZEF::kSpecified)
        j["originalSystem"] = U8(text);
    ZEF::UnitTypeEnum unit = ZEF::kUnitUnknown;
    if (properties->MassUnit(unit) == ZEF::kSpecified)
        j["massUnit"] = static_cast<int>(unit);
    nlohmann::json custom = nlohmann::json::object();
    // A property that cannot be read at its index is skipped and the rest are still taken.
    // Properties are keyed by name, so when two share a name the later one replaces the earlier.
    for (std::uint64_t i = 0; i < properties->CustomPropertyCount(); ++i) {
        ZEF::CustomProperty p;
        if (!properties->CustomPropertyAt(i, p))
            continue;
        // Indexing creates the entry as null before the type is looked at, so a property of a type
        // the switch does not list still appears by name, with a null value.
        nlohmann::json& value = custom[U8(p.Name())];
        switch (p.Type()) {
        case ZEF::CustomProperty::kText:
            value = U8(p.TextValue());
            break;
        case ZEF::CustomProperty::kInteger:
            value = p.IntegerValue();
            break;
        case ZEF::CustomProperty::kReal:
            value = p.RealValue();
            break;
        case ZEF::CustomProperty::kBool:
            value = p.BoolValue();
            break;
        case ZEF::CustomProperty::kDate:
            value = IsoTime(p.DateValue());
            break;
        }
    }
    j["customProperties"] = custom;
    return j;
}

void DescribeStyle(const ZEF::IRenderStyle& style, ObjectRecord& record) {
    record.kind = "RenderStyle";
    nlohmann::json& facts = record.facts;
    ZEF::Color color;
    // The one color variable serves both requests, and its fractions are copied into the facts
    // before the next request can overwrite it. A color or number that is not specified leaves its
    // key out, unlike the units, which are written as null.
    if (style.DiffuseColor(color) == ZEF::kSpecified)
        facts["diffuseColor"] = {color.FractionRed(), color.FractionGreen(), color.FractionBlue()};
    if (style.SpecularColor(color) == ZEF::kSpecified)
        facts["specularColor"] = {color.FractionRed(), color.FractionGreen(), color.FractionBlue()};
    const std::pair<const char*, ZEF::IsValueSpecifiedEnum (ZEF::IRenderStyle::*)(double&) const>
        numbers[] = {{"diffuseFactor", &ZEF::IRenderStyle::DiffuseFactor},
                     {"ambientFactor", &ZEF::IRenderStyle::AmbientFactor},
                     {"specularFactor", &ZEF::IRenderStyle::SpecularFactor},
                     {"shininess", &ZEF::IRenderStyle::Shininess},
                     {"opacity", &ZEF::IRenderStyle::Opacity}};
    for (const auto& [name, getter] : numbers) {
        double value = 0.0;
        if ((style.*getter)(value) == ZEF::kSpecified)
            facts[name] = value;
    }
}

// References are ids the walk should also visit. Ids already listed may be added again without
// harm, because Walker::Visit turns back on an id it has seen.
void AddReferences(const ZEF::IdSet& ids, ObjectRecord& record) {
    for (const auto& id : ids)
        record.references.push_back(id);
}

void DescribeFile(const ZEF::IFile& file, ObjectRecord& record) {
    record.kind = "File";
    nlohmann::json& facts = record.facts;
    facts["root"] = file.IsRootFile();
    ZEF::UTF16String path;
    if (file.FilePath(path) == ZEF::kSpecified)
        facts["path"] = U8(path);
    ZEF::Time time;
    if (file.ModificationTime(time) == ZEF::kSpecified)
        facts["modified"] = IsoTime(time);
    DescribeUnits(file, facts);
    facts["fileProperties"] = DescribeFileProperties(file.FileProperties());
    nlohmann::json refs = nlohmann::json::array();
    for (std::uint64_t i = 0; i < file.ReferencedFileCount(); ++i) {
        ZEF::UTF8String name;
        ZEF::UTF16String full;
        // The braces hold key and value pairs, which the JSON library reads as an object, so each
        // entry becomes {"name": ..., "path": ...}. An index that gives no answer is passed over,
        // and the whole key is left out when no entry came.
        if (file.ReferencedFile(i, name, full))
            refs.push_back({{"name", name}, {"path", U8(full)}});
    }
    if (!refs.empty())
        facts["referencedFiles"] = refs;
    for (std::uint64_t i = 0; i < file.ChildCount(); ++i)
        record.children.push_back(file.ChildId(i).Id());
    // The styles are kept twice: in the facts, to be shown, and in the references, to be visited.
    // The layers are put only in the references.
    const ZEF::IdSet styles = file.StyleSet();
    facts["styleSet"] = std::vector<std::string>(styles.begin(), styles.end());
    AddReferences(styles, record);
    AddReferences(file.LayerSet(), record);
}

// A matrix as four rows of four numbers.
nlohmann::json MatrixRows(const ZEF::Matrix3d& m) {
    // Rows come out in index order, so rows[1][3] in the JSON is Element(1, 3). Four plain numbers
    // in braces make an array, not an object.
    nlohmann::json rows = nlohmann::json::array();
    for (int r = 0; r < 4; ++r)
        rows.push_back({m.Element(r, 0), m.Element(r, 1), m.Element(r, 2), m.Element(r, 3)});
    return rows;
}

nlohmann::json Triple(double x, double y, double z) {
    return {x, y, z};
}

// What every work feature shows: its position (the start point of an axis,
// the origin of a plane), units, visibility and scaling transform.
void DescribeWorkFeature(const ZEF::IWorkFeature& feature, nlohmann::json& facts) {
    // The zeros are what the fact shows if the feature writes nothing, since Position's outcome is
    // not looked at here.
    double x = 0.0, y = 0.0, z = 0.0;
    feature.Position(x, y, z);
    facts["position"] = Triple(x, y, z);
    DescribeUnits(feature, facts);
    facts["visible"] = feature.IsVisible();
    if (const ZEF::Matrix3d* transform = feature.Transform())
        facts["transform"] = MatrixRows(*transform);
}

// Tries the three work feature interfaces in turn and returns true once one fits, which tells
// Describe that the record is complete. A false return leaves the record untouched, so the caller
// can go on testing other interfaces.
bool DescribeWorkFeatureKind(const ZEF::IObject& object, ObjectRecord& record) {
    nlohmann::json& facts = record.facts;
    double x = 0.0, y = 0.0, z = 0.0;
    if (const auto* axis = dynamic_cast<const ZEF::IWorkAxis*>(&object)) {
        record.kind = "WorkAxis";
        DescribeWorkFeature(*axis, facts);
        // The same x, y and z take the direction and then the end point. Triple copies them into
        // the facts in between, so each read must be stored before the next one is made.
        axis->Direction(x, y, z);
        facts["direction"] = Triple(x, y, z);
        axis->EndPoint(x, y, z);
        facts["endPoint"] = Triple(x, y, z);
        return true;
    }
    if (const auto* point = dynamic_cast<const ZEF::IWorkPoint*>(&object)) {
        record.kind = "WorkPoint";
        DescribeWorkFeature(*point, facts);
        return true;
    }
    if (const auto* plane = dynamic_cast<const ZEF::IWorkPlane*>(&object)) {
        record.kind = "WorkPlane";
        DescribeWorkFeature(*plane, facts);
        plane->Normal(x, y, z);
        facts["normal"] = Triple(x, y, z);
        if (plane->XDirection(x, y, z))
            facts["xDirection"] = Triple(x, y, z);
        // The six numbers are two corner points, three coordinates each: e[0] to e[2] make the
        // first and e[3] to e[5] the second. The fact is an array of two arrays, left out when the
        // plane has no extents to give, as is the x direction.
        double e[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
        if (plane->Extents(e[0], e[1], e[2], e[3], e[4], e[5]))
            facts["extents"] = {Triple(e[0], e[1], e[2]), Triple(e[3], e[4], e[5])};
        return true;
    }
    return false;
}

void DescribeLayer(const ZEF::ILayer& layer, ObjectRecord& record) {
    record.kind = "Layer";
    nlohmann::json& facts = record.facts;
    facts["layerId"] = layer.LayerID();
    facts["description"] = U8(layer.Description());
    facts["visible"] = layer.IsVisible();
    facts["items"] = std::vector<std::string>(layer.Items().begin(), layer.Items().end());
}

void DescribeMesh(const ZEF::IPolygonMesh& mesh, ObjectRecord& record) {
    record.kind = "PolygonMesh";
    nlohmann::json& facts = record.facts;
    facts["vertices"] = mesh.VertexCount();
    facts["normals"] = mesh.VertexNormalCount();
    facts["polygons"] = mesh.PolygonCount();
    facts["visible"] = mesh.IsVisible();
    DescribeUnits(mesh, facts);
    // Only the first diagonal element is kept, which stands for the whole transform only when it
    // is a uniform scale. With 25.4 at row 0, column 0, the fact reads 25.4 whatever the other
    // elements hold.
    if (const ZEF::Matrix3d* transform = mesh.Transform())
        facts["scale"] = transform->Element(0, 0);
    const ZEF::IdSet styles = mesh.Styles();
    facts["styles"] = std::vector<std::string>(styles.begin(), styles.end());
    AddReferences(styles, record);
}

// The physical material, for any object that answers it.
void DescribeMaterial(const ZEF::IObject& object, ObjectRecord& record) {
    using Material = ZEF::MaterialExtensionData::PhysicalMaterialExtensionData2;
    ZEF::ExtensionDataContent content;
    if (object.ExtensionDataByTypeId(Material::kExtensionDataTypeId, content) != ZEF::kSpecified)
        return;
    Material material;
    // Content that came but does not decode is kept as raw text under "unreadable", so the output
    // tells it apart from an object with no material, which has no "material" key at all.
    if (!Material::FromContent(content, material)) {
        record.facts["material"] = {{"unreadable", content.Data()}};
        return;
    }
    nlohmann::json properties = nlohmann::json::object();
    // The property kind is a number and JSON keys are strings, so kind 3 is written under "3".
    for (const auto& [kind, p] : material.Properties())
        properties[std::to_string(kind)] = {{"value", p.value}, {"unit", U8(p.unit)}};
    record.facts["material"] = {{"name", U8(material.MaterialName())}, {"properties", properties}};
}

// The semantic and visual PMI of a callout, as far as it answers them: the
// semantic objects and id sets, the visual PMI.
nlohmann::json DescribePmi(const ZEF::IObject& object) {
    using namespace ZEF::PMI3DAExtensionData;
    nlohmann::json pmi = nlohmann::json::object();
    ZEF::ExtensionDataContent semantic;
    if (object.ExtensionDataByTypeId(SemanticExtensionData::kExtensionDataTypeId, semantic) ==
        ZEF::kSpecified) {
        // The last argument turns exceptions off: malformed text gives a discarded value, for
        // which is_object() is false. Broken text and well-formed text that is not an object thus
        // both end in the "unreadable" branch instead of stopping the walk.
        const nlohmann::json content = nlohmann::json::parse(semantic.Data(), nullptr, false);
        if (content.is_object()) {
            // The second argument stands in when the key is missing, so readable semantic data
            // gives both "semantic" and "idSets", empty if need be.
            pmi["semantic"] = content.value("objects", nlohmann::json::array());
            pmi["idSets"] = content.value("idSets", nlohmann::json::object());
        } else {
            pmi["semantic"] = {{"unreadable", semantic.Data()}};
        }
    }
    ZEF::ExtensionDataContent visual;
    if (object.ExtensionDataByTypeId(VisualPMIExtensionData::kExtensionDataTypeId, visual) ==
        ZEF::kSpecified) {
        const nlohmann::json content = nlohmann::json::parse(visual.Data(), nullptr, false);
        if (content.is_object())
            pmi["visual"] = content.value("visual", nlohmann::json::array());
        else
            pmi["visual"] = {{"unreadable", visual.Data()}};
    }
    // Still an empty object when the callout answered neither kind. DescribeCallout tests for that
    // and then writes no "pmi" key.
    return pmi;
}

void DescribeCallout(const ZEF::IAnnotationCallout& callout, ObjectRecord& record) {
    record.kind = "AnnotationCallout";
    nlohmann::json& facts = record.facts;
    facts["visible"] = callout.IsVisible();
    ZEF::UTF8String plane;
    if (callout.AnnotationPlaneId(plane) == ZEF::kSpecified) {
        // The plane's id is both shown and added to the references, so that the walk loads the
        // plane even if nothing else names it.
        facts["annotationPlane"] = plane;
        record.references.push_back(plane);
    }
    nlohmann::json pmi = DescribePmi(callout);
    if (!pmi.empty())
        facts["pmi"] = pmi;
    for (std::uint64_t i = 0; i < callout.ChildCount(); ++i)
        record.children.push_back(callout.ChildId(i).Id());
}

} // namespace

void DescribeAssembly(const ZEF::IAssembly& assembly, ObjectRecord& record) {
    record.kind = "Assembly";
    nlohmann::json& facts = record.facts;
    DescribeUnits(assembly, facts);
    facts["fileProperties"] = DescribeFileProperties(assembly.FileProperties());
    // The component styles go into the facts and the references, while the layers go only into the
    // references. DescribePart, by contrast, shows its layers as facts too.
    const ZEF::IdSet styles = assembly.ComponentStyles();
    facts["componentStyles"] = std::vector<std::string>(styles.begin(), styles.end());
    AddReferences(styles, record);
    AddReferences(assembly.LayerSet(), record);
    for (std::uint64_t i = 0; i < assembly.ChildCount(); ++i)
        record.children.push_back(assembly.ChildId(i).Id());
}

// An instance has exactly one child, the object it places. Several instances may name the same
// child; each record lists it, but Walker loads and describes it once.
void DescribeInstance(const ZEF::IInstance& instance, ObjectRecord& record) {
    record.kind = "Instance";
    nlohmann::json& facts = record.facts;
    DescribeUnits(instance, facts);
    facts["visible"] = instance.IsVisible();
    ZEF::UTF8String version;
    // The key here is "versionId", while parts and breps write the same kind of answer as
    // "versionPersistentId". Whatever reads the JSON has to use the key that goes with the
    // object's kind.
    if (instance.VersionPersistentId(version) == ZEF::kSpecified)
        facts["versionId"] = version;
    if (const ZEF::Matrix3d* m = instance.Transform())
        facts["transform"] = MatrixRows(*m);
    const ZEF::IdSet styles = instance.Styles();
    facts["styles"] = std::vector<std::string>(styles.begin(), styles.end());
    AddReferences(styles, record);
    record.children.push_back(instance.ChildId().Id());
}

void DescribePart(const ZEF::IPart& part, ObjectRecord& record) {
    record.kind = "Part";
    nlohmann::json& facts = record.facts;
    DescribeUnits(part, facts);
    ZEF::UTF8String version;
    if (part.VersionPersistentId(version) == ZEF::kSpecified)
        facts["versionPersistentId"] = version;
    facts["fileProperties"] = DescribeFileProperties(part.FileProperties());
    const ZEF::IdSet styles = part.ComponentStyles();
    facts["componentStyles"] = std::vector<std::string>(styles.begin(), styles.end());
    AddReferences(styles, record);
    // The set is held in a local because it is used three times: both ends of one range for the
    // facts, then again for the references. The two iterators must come from the same set.
    const ZEF::IdSet layers = part.LayerSet();
    facts["layerSet"] = std::vector<std::string>(layers.begin(), layers.end());
    AddReferences(layers, record);
    for (std::uint64_t i = 0; i < part.ChildCount(); ++i)
        record.children.push_back(part.ChildId(i).Id());
}

// What an edge offers as its curve: "line" (polyline data), "circle"
// (ellipse data of ratio 1), "ellipse", "nurbs", "other", or "none" when
// nothing came (an intersection curve is looked through to the curve it
// hands out).
const char* CurveKindOfEdge(const ZEF::IEdgeData& edge) {
    ZEF::ICurveData* curve = nullptr;
    // A failed call and a null curve are treated alike. The result is then "none", which
    // DescribeTopology counts as a kind of its own, so the kinds still add up to the number of
    // distinct edges.
    if (edge.Curve(curve) != ZEF::kDataSuccess || !curve)
        return "none";
    // Must come before the other casts, since what matters is the curve behind the intersection.
    // Only one level is looked through, and an intersection that hands out itself counts as having
    // no curve.
    if (auto* intersection = dynamic_cast<const ZEF::IIntCurveData*>(curve)) {
        ZEF::ICurveData* geometry = nullptr;
        if (intersection->Curve(geometry) != ZEF::kDataSuccess || !geometry || geometry == curve)
            return "none";
        curve = geometry;
    }
    if (dynamic_cast<const ZEF::IPolyLineData*>(curve))
        return "line";
    if (auto* ellipse = dynamic_cast<const ZEF::IEllipseData*>(curve)) {
        double ratio = 0.0;
        // The comparison is exact: a ratio of 1.0 is a circle, 0.999999 is an ellipse. An ellipse
        // whose ratio cannot be read is also called "ellipse", because the success test comes
        // first.
        return ellipse->RadiusRatio(ratio) == ZEF::kDataSuccess && ratio == 1.0 ? "circle"
                                                                                : "ellipse";
    }
    if (dynamic_cast<const ZEF::INurbsCurveData*>(curve))
        return "nurbs";
    return "other";
}

// Counts what one walk of a body's data reaches below its lumps: shells,
// faces, loops and coedges as reached, edges and vertices by their distinct
// The kind of a face's surface as the host tells it apart: "cylinder" for
// cone data of half angle 0.
const char* SurfaceKind(const ZEF::IFaceData& face) {
    // The interfaces are tried in turn and the first that fits gives the name, so the order
    // decides for a surface that implements more than one. The kind strings become the keys of the
    // "surfaces" fact.
    ZEF::ISurfaceData* surface = nullptr;
    if (face.Surface(surface) != ZEF::kDataSuccess || !surface)
        return "none";
    if (dynamic_cast<const ZEF::IPlaneData*>(surface))
        return "plane";
    if (const auto* cone = dynamic_cast<const ZEF::IConeData*>(surface)) {
        double angle = 0.0;
        // Exactly 0.0 is needed for "cylinder". A half angle of 0.001, or one that cannot be read,
        // gives "cone".
        return cone->HalfAngle(angle) == ZEF::kDataSuccess && angle == 0.0 ? "cylinder" : "cone";
    }
    if (dynamic_cast<const ZEF::ISphereData*>(surface))
        return "sphere";
    if (dynamic_cast<const ZEF::ITorusData*>(surface))
        return "torus";
    if (dynamic_cast<const ZEF::INurbsSurfaceData*>(surface))
        return "nurbs";
    if (dynamic_cast<const ZEF::IRuledSurfaceData*>(surface))
        return "ruled";
    return "other";
}

// Counts what one walk of a body's data reaches below its lumps: shells,
// wires, faces, loops and coedges as reached (coedges of loops and of
// wires), edges and vertices by their distinct ids, and the distinct edges
// by the kind of curve they offer (kinds that none offers left out).
void DescribeTopology(const ZEF::IBodyData& data, int lumps, nlohmann::json& facts) {
    std::int64_t shells = 0, faces = 0, loops = 0, coedges = 0, wires = 0;
    std::map<std::string, std::int64_t> surfaces;
    // Edges and vertices are shared between their owners, so they are collected as sets of ids and
    // only the set sizes are reported. Shells, faces, loops, coedges and wires are counted each
    // time they are reached.
    std::set<int> edges, vertices;
    std::map<std::string, std::int64_t> curves;
    // A coedge's edge, reached through a loop or a wire.
    const auto reach = [&](const ZEF::ICoEdgeData& coedge) {
        ZEF::IEdgeData* edge = nullptr;
        if (coedge.Edge(edge) != ZEF::kDataSuccess || !edge)
            return;
        // insert reports whether the id is new, so the curve kind is looked up once per edge
        // however many coedges use it. A plain box with two coedges on each edge gives 24 coedges,
        // 12 edges and curve counts that sum to 12.
        if (edges.insert(edge->EdgeId()).second)
            ++curves[CurveKindOfEdge(*edge)];
        ZEF::IVertexData* vertex = nullptr;
        // The two ends go into the set separately. A closed edge that starts and ends at one
        // vertex adds a single id.
        if (edge->StartVertex(vertex) == ZEF::kDataSuccess && vertex)
            vertices.insert(vertex->VertexId());
        if (edge->EndVertex(vertex) == ZEF::kDataSuccess && vertex)
            vertices.insert(vertex->VertexId());
    };
    // The coedges of a loop or a wire.
    const auto reachCoEdges = [&](const auto& owner) {
        // The parameter is generic because loops and wires are separate interfaces that offer the
        // same CoEdgeCount and CoEdge calls. If the count fails, nothing is added for that owner,
        // which has itself already been counted by the caller.
        int coedgeCount = 0;
        if (owner.CoEdgeCount(coedgeCount) != ZEF::kDataSuccess)
            return;
        for (int m = 0; m < coedgeCount; ++m) {
            ZEF::ICoEdgeData* coedge = nullptr;
            if (owner.CoEdge(m, coedge) != ZEF::kDataSuccess || !coedge)
                continue;
            // Counted before its edge is asked for, so a coedge without a readable edge still
            // shows in "coedges" while adding nothing to the edges, vertices or curves.
            ++coedges;
            reach(*coedge);
        }
    };
    for (int i = 0; i < lumps; ++i) {
        ZEF::ILumpData* lump = nullptr;
        int shellCount = 0;
        // The same rule holds at the levels below: an item that fails or comes back null is passed
        // over and its neighbours are still read. The counts therefore say what was reached, not
        // what was announced; a lump that announces 2 shells and hands out 1 adds 1.
        if (data.Lump(i, lump) != ZEF::kDataSuccess || !lump ||
            lump->ShellCount(shellCount) != ZEF::kDataSuccess)
            continue;
        for (int j = 0; j < shellCount; ++j) {
            ZEF::IShellData* shell = nullptr;
            int faceCount = 0;
            if (lump->Shell(j, shell) != ZEF::kDataSuccess || !shell)
                continue;
            ++shells;
            int wireCount = 0;
            // Wires are read before the face count is asked for, since a failing face count leaves
            // this shell by continue. In the other order such a shell would lose its wires.
            if (shell->WireCount(wireCount) == ZEF::kDataSuccess) {
                for (int w = 0; w < wireCount; ++w) {
                    ZEF::IWireData* wire = nullptr;
                    if (shell->Wire(w, wire) != ZEF::kDataSuccess || !wire)
                        continue;
                    ++wires;
                    reachCoEdges(*wire);
                }
            }
            if (shell->FaceCount(faceCount) != ZEF::kDataSuccess)
                continue;
            for (int k = 0; k < faceCount; ++k) {
                ZEF::IFaceData* face = nullptr;
                int loopCount = 0;
                if (shell->Face(k, face) != ZEF::kDataSuccess || !face)
                    continue;
                // The face and its surface kind are counted before the loops are asked for, so a
                // face with an unreadable loop count is still in both. Each counted face adds to
                // exactly one kind, "none" included, so the "surfaces" numbers sum to "faces".
                ++faces;
                ++surfaces[SurfaceKind(*face)];
                if (face->LoopCount(loopCount) != ZEF::kDataSuccess)
                    continue;
                for (int l = 0; l < loopCount; ++l) {
                    ZEF::ILoopData* loop = nullptr;
                    if (face->Loop(l, loop) != ZEF::kDataSuccess || !loop)
                        continue;
                    ++loops;
                    reachCoEdges(*loop);
                }
            }
        }
    }
    facts["shells"] = shells;
    facts["wires"] = wires;
    facts["faces"] = faces;
    if (faces > 0)
        facts["surfaces"] = surfaces;
    facts["loops"] = loops;
    facts["coedges"] = coedges;
    facts["edges"] = edges.size();
    facts["vertices"] = vertices.size();
    // Set to an empty object first, so that the key is there even for a body with no edges.
    // "surfaces", in contrast, is left out when there are no faces.
    facts["curves"] = nlohmann::json::object();
    for (const auto& [kind, count] : curves)
        facts["curves"][kind] = count;
}

// The persistent ids by data id, and the faces whose ids differ from their
// source item's (the delta map comes with the first request of the map).
void DescribePersistentIds(const ZEF::IBrep& brep, nlohmann::json& facts) {
    // The map is asked for before the delta request below, and the two must stay in this order,
    // because the deltas only become available with it.
    const ZEF::EditableDataIdToPersistentIdMap* map = brep.PersistentIDsMap();
    facts["persistentIds"] = map ? map->Count() : 0;
    using Delta = ZEF::PersistentIdExtensionData::FaceDeltaDataIdToPersistentIdMapExtensionData;
    ZEF::ExtensionDataContent content;
    ZEF::EditableDataIdToPersistentIdMap deltas;
    // Three outcomes leave here: deltas not answered gives 0, since the map stays empty; deltas
    // decoded gives their count; deltas present but undecodable gives the raw text. The && makes
    // sure decoding is tried only on content that came.
    if (brep.ExtensionDataByTypeId(Delta::kExtensionDataTypeId, content) == ZEF::kSpecified &&
        !Delta::FromContent(content, deltas)) {
        facts["faceDeltas"] = {{"unreadable", content.Data()}};
        return;
    }
    facts["faceDeltas"] = deltas.Count();
}

void DescribeBrep(const ZEF::IBrep& brep, ObjectRecord& record) {
    record.kind = "Brep";
    nlohmann::json& facts = record.facts;
    DescribeUnits(brep, facts);
    ZEF::UTF8String version;
    if (brep.VersionPersistentId(version) == ZEF::kSpecified)
        facts["versionPersistentId"] = version;
    facts["visible"] = brep.IsVisible();
    facts["angularTolerance"] = brep.AngularTolerance();
    facts["linearTolerance"] = brep.LinearTolerance();
    facts["paramTolerance"] = brep.ParamTolerance();
    facts["sourceGeometryType"] = brep.SourceGeometryType();
    if (const ZEF::Matrix3d* transform = brep.Transform())
        facts["scale"] = transform->Element(0, 0);
    const ZEF::IdSet styles = brep.Styles();
    facts["styles"] = std::vector<std::string>(styles.begin(), styles.end());
    AddReferences(styles, record);
    // A brep without body data has no "dataId", "lumps" or topology facts at all, while its
    // persistent ids, styles and weldment answer are still recorded below.
    if (const ZEF::IBodyData* data = brep.BodyData()) {
        ZEF::UTF8String id;
        ZEF::UTF16String tag;
        if (data->DataId(id, tag) == ZEF::kDataSuccess)
            facts["dataId"] = {{"id", id}, {"sourceTag", U8(tag)}};
        // If the lump count is not answered, the "lumps" fact is left out. The walk below still
        // runs and writes its counts, starting from the 0 set here.
        int lumps = 0;
        if (data->LumpCount(lumps) == ZEF::kDataSuccess)
            facts["lumps"] = lumps;
        DescribeTopology(*data, lumps, facts);
    }
    DescribePersistentIds(brep, facts);
    // The faces that carry styles of their own, and those styles.
    const ZEF::SubEntityToStylesMap* styled = brep.StylesMap();
    facts["subEntityStyles"] = styled ? styled->SubEntityCount() : 0;
    for (std::int64_t i = 0; styled && i < styled->SubEntityCount(); ++i)
        AddReferences(styled->Styles(styled->SubEntityId(i)), record);
    // A weldment's body answers the weldment identity; others answer none.
    ZEF::ExtensionDataContent weldment;
    facts["weldment"] =
        brep.ExtensionDataByTypeId(
            ZEF::WeldmentExtensionData::WeldmentIdentityExtensionData2::kExtensionDataTypeId,
            weldment) == ZEF::kSpecified;
}

// Fills the record from the interfaces the object implements.
void Describe(const ZEF::IObject& object, ObjectRecord& record) {
    // The id and name are copied into the record first, so they are set for an object of any kind,
    // including one that matches no interface below and is recorded as a plain "Object".
    record.id = object.Id();
    record.name = U8(object.Name());
    // Work features are settled first and return at once, so the material request at the end is
    // not made for them. Below, the first interface that fits decides the kind, so the order of
    // the tests matters for an object that implements several.
    if (DescribeWorkFeatureKind(object, record))
        return;
    if (const auto* file = dynamic_cast<const ZEF::IFile*>(&object))
        DescribeFile(*file, record);
    else if (const auto* style = dynamic_cast<const ZEF::IRenderStyle*>(&object))
        DescribeStyle(*style, record);
    else if (const auto* assembly = dynamic_cast<const ZEF::IAssembly*>(&object))
        DescribeAssembly(*assembly, record);
    else if (const auto* instance = dynamic_cast<const ZEF::IInstance*>(&object))
        DescribeInstance(*instance, record);
    else if (const auto* part = dynamic_cast<const ZEF::IPart*>(&object))
        DescribePart(*part, record);
    else if (const auto* brep = dynamic_cast<const ZEF::IBrep*>(&object))
        DescribeBrep(*brep, record);
    else if (const auto* layer = dynamic_cast<const ZEF::ILayer*>(&object))
        DescribeLayer(*layer, record);
    else if (const auto* mesh = dynamic_cast<const ZEF::IPolygonMesh*>(&object))
        DescribeMesh(*mesh, record);
    else if (const auto* callout = dynamic_cast<const ZEF::IAnnotationCallout*>(&object))
        DescribeCallout(*callout, record);
    else
        record.kind = "Object";
    DescribeMaterial(object, record);
}

namespace {

// Holds references to the producer, options and result and owns none of them, so all three must
// outlive it. The set of seen ids belongs to one Walker, and one Walker serves one walk.
class Walker {
public:
    Walker(ZEF::PROEProducer& producer, const DriverOptions& options, RunResult& result)
        : producer_(producer), options_(options), result_(result) {}

    void Visit(const std::string& id) {
        // The id is marked before it is loaded. This ends cycles, such as a child naming its
        // parent, and makes an id that cannot be loaded appear in "missing" only once, however
        // many objects name it.
        if (!seen_.insert(id).second)
            return;
        ZEF::IObject* object = producer_.Load(id);
        if (!object) {
            result_.missing.push_back(id);
            return;
        }
        ObjectRecord record;
        Describe(*object, record);
        // The key must be asked for while the object is still loaded, that is, before the dispose
        // step below. changeKey stays unset both when keys are not wanted and when the object has
        // none.
        if (options_.changeKeys) {
            ZEF::UTF8String key;
            if (object->ChangeKey(options_.snapshot, key) == ZEF::kSpecified)
                record.changeKey = key;
        }
        // A copy is needed because the record is moved into the result before the ids are
        // followed. Children come before references: with children A, B and reference S the visits
        // start in the order A, B, S.
        const std::vector<std::string> next = Concat(record.children, record.references);
        if (options_.dispose) {
            // From here on the object pointer must not be used. What the record holds was copied
            // out earlier, and the second Load tests that the producer no longer hands the object
            // out.
            producer_.Dispose(id);
            record.goneAfterDispose = producer_.Load(id) == nullptr;
        }
        // Stored before the recursion, so an object stands ahead of those first reached through
        // it, and the root is the first in the list. No reference into the list is kept, since the
        // visits below make it grow. The recursion goes as deep as the longest chain of unseen
        // ids.
        result_.objects.push_back(std::move(record));
        for (const auto& n : next)
            Visit(n);
    }

private:
    static std::vector<std::string> Concat(const std::vector<std::string>& a,
                                           const std::vector<std::string>& b) {
        std::vector<std::string> r(a);
        r.insert(r.end(), b.begin(), b.end());
        return r;
    }

    ZEF::PROEProducer& producer_;
    const DriverOptions& options_;
    RunResult& result_;
    std::set<std::string> seen_;
};

ErrorRecord FromFileException(const ZEF::FileException& e) {
    ErrorRecord r;
    r.exception = "FileException";
    r.code = e.ErrorCode();
    r.file = U8(e.FileName());
    r.message = e.Message();
    // Looked up by the UTF-8 file name, so r.file must be set first.
    r.reason = gstub::RefusalOf(r.file);
    return r;
}

ErrorRecord FromGeneralException(const ZEF::GeneralException& e) {
    // This exception gives only a message, so code, file and reason keep their defaults.
    ErrorRecord r;
    r.exception = "GeneralException";
    r.message = e.Message();
    return r;
}

// Bundles what the producer is given by pointer, so it must be declared before the producer and
// destroyed after it. The entry points do this by building the setup in the outer scope.
struct ProducerSetup {
    explicit ProducerSetup(const DriverOptions& options) {
        producerOptions.SetWantLayer(options.wantLayer);
        producerOptions.SetProduceFileForComponent(options.produceFileForComponent);
        producerOptions.SetProduceRefFileInfo(options.produceRefFileInfo);
        for (const auto& name : options.customAttributes)
            attributes.Add(name);
        // Without filter entries the pointer stays null, and BeginProcess is given null instead of
        // an empty FilterOptions.
        if (!options.filter.empty()) {
            filter = std::make_unique<ZEF::FilterOptions>();
            for (const auto& [query, answer] : options.filter)
                filter->Set(query, answer);
        }
        for (const auto& id : options.extensionDataTypeIds)
            typeIds.AddWithUniquenessCheck(id);
    }
    ZEF::PROEProducerOptions producerOptions;
    ZEF::PROECustomAttributeSet attributes;
    std::unique_ptr<ZEF::FilterOptions> filter;
    ZEF::IdSet typeIds;
    ZEF::EventManager events;
};

} // namespace

bool Recognize(const std::string& path) {
    return ZEF::PROEProducer::IsFileRecognized(ZEF::UTF16String::FromUTF8(path));
}

RunResult Run(const std::string& path, const DriverOptions& options) {
    RunResult result;
    const ZEF::UTF16String path16 = ZEF::UTF16String::FromUTF8(path);
    result.recognized = ZEF::PROEProducer::IsFileRecognized(path16);

    ProducerSetup setup(options);
    {
        ZEF::PROEProducer producer(path16, &setup.producerOptions);
        // Has to happen before BeginProcess, and the attributes are passed on only when some were
        // asked for.
        if (!options.customAttributes.empty())
            producer.SetCustomAttributeSet(&setup.attributes);
        try {
            producer.BeginProcess(setup.typeIds, setup.filter.get(), &setup.events);
            if (options.afterBegin)
                options.afterBegin();
            result.rootId = producer.RootObjectId().Id();
            // The root id is stored before the walk begins, so a failure during the walk still
            // leaves it in the result, while a failure in BeginProcess leaves it empty.
            Walker(producer, options, result).Visit(result.rootId);
        } catch (const ZEF::FileException& e) {
            result.error = FromFileException(e);
        } catch (const ZEF::GeneralException& e) {
            result.error = FromGeneralException(e);
        }
        // Reached after a full walk and after either of the caught exceptions, so the process is
        // closed in both cases. Objects recorded before a failure stay in the result next to the
        // error.
        producer.EndProcess();
    }
    // Read only once the producer is gone, which works because the event manager lives in setup.
    // Events raised as late as EndProcess are therefore included.
    for (const auto& e : setup.events.ExceptionEvents()) {
        EventRecord r;
        r.type = e.EventType();
        r.code = e.Exception().ErrorCode();
        r.reporter = e.Exception().Reporter();
        r.file = U8(e.Exception().FileName());
        r.reason = gstub::RefusalOf(r.file);
        result.events.push_back(r);
    }
    return result;
}

namespace {

// The ids an object names, as the host follows them: its children, the
// styles and layers its sets name, what an instance places.
void NamedIds(const ZEF::IObject& object, std::vector<ZEF::UTF8String>& out) {
    // The lean counterpart of the children and references that the Describe functions gather,
    // without building a record. A new kind of link has to be added in both places for the walks
    // to follow it. Kinds not tested below, such as styles, layers and work features, add nothing
    // and end their branch.
    const auto add = [&out](const ZEF::IdSet& ids) {
        for (const auto& id : ids)
            out.push_back(id);
    };
    if (const auto* file = dynamic_cast<const ZEF::IFile*>(&object)) {
        for (std::uint64_t i = 0; i < file->ChildCount(); ++i)
            out.push_back(file->ChildId(i).Id());
        add(file->StyleSet());
        add(file->LayerSet());
    } else if (const auto* assembly = dynamic_cast<const ZEF::IAssembly*>(&object)) {
        for (std::uint64_t i = 0; i < assembly->ChildCount(); ++i)
            out.push_back(assembly->ChildId(i).Id());
        add(assembly->ComponentStyles());
        add(assembly->LayerSet());
    } else if (const auto* instance = dynamic_cast<const ZEF::IInstance*>(&object)) {
        out.push_back(instance->ChildId().Id());
        add(instance->Styles());
    } else if (const auto* part = dynamic_cast<const ZEF::IPart*>(&object)) {
        for (std::uint64_t i = 0; i < part->ChildCount(); ++i)
            out.push_back(part->ChildId(i).Id());
        add(part->ComponentStyles());
        add(part->LayerSet());
    } else if (const auto* brep = dynamic_cast<const ZEF::IBrep*>(&object)) {
        add(brep->Styles());
    } else if (const auto* mesh = dynamic_cast<const ZEF::IPolygonMesh*>(&object)) {
        add(mesh->Styles());
    } else if (const auto* callout = dynamic_cast<const ZEF::IAnnotationCallout*>(&object)) {
        ZEF::UTF8String plane;
        if (callout->AnnotationPlaneId(plane) == ZEF::kSpecified)
            out.push_back(plane);
        for (std::uint64_t i = 0; i < callout->ChildCount(); ++i)
            out.push_back(callout->ChildId(i).Id());
    }
}

// What the lean pass reads of one object besides its id and key: a body's
// B-rep data, a callout's PMI of the requested kinds.
class Reading {
public:
    Reading(const DriverOptions& options, PassRecord& record) : options_(options), record_(record) {
        using namespace ZEF::PMI3DAExtensionData;
        // The requested type ids are compared once here, so that Read only has to test two flags
        // per callout and asks only for the PMI kinds named in the options.
        for (const std::string& id : options.extensionDataTypeIds) {
            semantic_ = semantic_ || id == SemanticExtensionData::kExtensionDataTypeId;
            visual_ = visual_ || id == VisualPMIExtensionData::kExtensionDataTypeId;
        }
    }

    void Read(const ZEF::IObject& object) {
        if (const auto* brep = dynamic_cast<const ZEF::IBrep*>(&object)) {
            if (options_.readBreps)
                if (const ZEF::IBodyData* data = brep->BodyData())
                    ReadBody(*data, record_.brep);
        } else if (dynamic_cast<const ZEF::IAnnotationCallout*>(&object)) {
            using namespace ZEF::PMI3DAExtensionData;
            // Counts the callout whether or not PMI was requested. The two PMI counters grow only
            // for a kind that was both requested and answered.
            ++record_.callouts;
            if (semantic_ && Pmi(object, SemanticExtensionData::kExtensionDataTypeId))
                ++record_.semanticPmi;
            if (visual_ && Pmi(object, VisualPMIExtensionData::kExtensionDataTypeId))
                ++record_.visualPmi;
        }
    }

private:
    bool Pmi(const ZEF::IObject& object, const char* typeId) {
        // The content object is a member reused from call to call. It is reset before each request
        // so that nothing from the last callout can remain in it, and pmiBytes adds up only the
        // sizes of answers that came.
        content_ = ZEF::ExtensionDataContent();
        if (object.ExtensionDataByTypeId(typeId, content_) != ZEF::kSpecified)
            return false;
        record_.pmiBytes += content_.Data().size();
        return true;
    }

    const DriverOptions& options_;
    PassRecord& record_;
    bool semantic_ = false, visual_ = false;
    ZEF::ExtensionDataContent content_;
};

} // namespace

PassRecord Pass(const std::string& path, const DriverOptions& options, bool keyLengths) {
    PassRecord result;
    const ZEF::UTF16String path16 = ZEF::UTF16String::FromUTF8(path);
    // The answer is not used: a file that is not recognized still goes on to BeginProcess, and it
    // is the exceptions there that set failed.
    ZEF::PROEProducer::IsFileRecognized(path16);
    ProducerSetup setup(options);
    {
        ZEF::PROEProducer producer(path16, &setup.producerOptions);
        if (!options.customAttributes.empty())
            producer.SetCustomAttributeSet(&setup.attributes);
        try {
            producer.BeginProcess(setup.typeIds, setup.filter.get(), &setup.events);
            std::unordered_set<ZEF::UTF8String, std::hash<std::string>> seen;
            // Works as a stack, which follows links depth first without recursion, so long chains
            // do not use up the call stack. Ids are pushed in reverse: for A, B, C the pushes are
            // C, B, A, and A is popped next.
            std::vector<ZEF::UTF8String> pending{producer.RootObjectId().Id()};
            std::vector<ZEF::UTF8String> named;
            ZEF::UTF8String key;
            Reading reading(options, result);
            while (!pending.empty()) {
                // Taken out before pop_back, which destroys the element. The moved-from string is
                // dropped by that call, so it is never read again.
                const ZEF::UTF8String id = std::move(pending.back());
                pending.pop_back();
                // An id can lie on the stack several times, because it is checked when popped and
                // not when pushed. The later copies end here.
                if (!seen.insert(id).second)
                    continue;
                ZEF::IObject* object = producer.Load(id);
                if (!object) {
                    ++result.missing;
                    continue;
                }
                ++result.objects;
                key.clear();
                if (options.changeKeys &&
                    object->ChangeKey(options.snapshot, key) == ZEF::kSpecified) {
                    ++result.keys;
                    if (keyLengths) {
                        // The two lists grow together, so the same position in both gives a key's
                        // length and whether its object was a body. Adding to one alone would
                        // shift the pairs. Objects without a key add to neither.
                        result.keyLengths.push_back(key.size());
                        result.keyOfBody.push_back(dynamic_cast<const ZEF::IBrep*>(object));
                    }
                }
                reading.Read(*object);
                named.clear();
                NamedIds(*object, named);
                // Reversed, so that objects are reached in the order Run reaches them.
                for (auto it = named.rbegin(); it != named.rend(); ++it)
                    pending.push_back(std::move(*it));
            }
        } catch (const ZEF::FileException&) {
            // Only the fact of the failure is kept. The counts gathered up to then stay in the
            // result, so they must be read together with this flag.
            result.failed = true;
        } catch (const ZEF::GeneralException&) {
            result.failed = true;
        }
        producer.EndProcess();
    }
    return result;
}

ThreadedRead ReadBodiesFromThreads(const std::string& path, const DriverOptions& options,
                                   int threads) {
    ThreadedRead result;
    // Zero or a negative number becomes 1. The index arithmetic below relies on this, as it
    // divides by threads and always uses share 0.
    threads = std::max(threads, 1);
    const ZEF::UTF16String path16 = ZEF::UTF16String::FromUTF8(path);
    ProducerSetup setup(options);
    {
        ZEF::PROEProducer producer(path16, &setup.producerOptions);
        if (!options.customAttributes.empty())
            producer.SetCustomAttributeSet(&setup.attributes);
        try {
            producer.BeginProcess(setup.typeIds, setup.filter.get(), &setup.events);
            // Loading and following ids happens on the calling thread alone; the worker threads
            // only read the bodies collected here. The pointers belong to the producer, so they
            // have to be used before EndProcess, and nothing is disposed in between.
            std::vector<const ZEF::IBrep*> bodies;
            std::unordered_set<ZEF::UTF8String, std::hash<std::string>> seen;
            std::vector<ZEF::UTF8String> pending{producer.RootObjectId().Id()};
            std::vector<ZEF::UTF8String> named;
            while (!pending.empty()) {
                const ZEF::UTF8String id = std::move(pending.back());
                pending.pop_back();
                if (!seen.insert(id).second)
                    continue;
                ZEF::IObject* object = producer.Load(id);
                if (!object)
                    continue;
                if (const auto* brep = dynamic_cast<const ZEF::IBrep*>(object))
                    bodies.push_back(brep);
                named.clear();
                NamedIds(*object, named);
                for (auto it = named.rbegin(); it != named.rend(); ++it)
                    pending.push_back(std::move(*it));
            }
            struct Share {
                BrepRead read;
                std::size_t keys = 0;
            };
            // Given its full size before any thread starts and never resized, so the reference
            // each worker takes stays valid. Each worker writes only to its own share, which is
            // why no lock is needed.
            std::vector<Share> shares(static_cast<std::size_t>(threads));
            const auto work = [&](int t) {
                Share& share = shares[static_cast<std::size_t>(t)];
                ZEF::UTF8String key;
                for (std::size_t i = 0; i < bodies.size(); ++i) {
                    const ZEF::IBrep& body = *bodies[i];
                    // Each body goes to exactly one worker. With 3 threads, bodies 0, 3 and 6 go
                    // to worker 0 and bodies 1 and 4 to worker 1. If body 4 says it is not thread
                    // safe, it goes to worker 0 instead, so such bodies are read one after another
                    // on the calling thread.
                    const int by = body.IsThreadSafe() ? static_cast<int>(i % threads) : 0;
                    if (by != t)
                        continue;
                    key.clear();
                    if (options.changeKeys &&
                        body.ChangeKey(options.snapshot, key) == ZEF::kSpecified)
                        ++share.keys;
                    if (const ZEF::IBodyData* data = body.BodyData())
                        ReadBody(*data, share.read);
                }
            };
            // The time covers starting the threads, reading and joining. Building the producer and
            // collecting the bodies are left out.
            const auto start = std::chrono::steady_clock::now();
            std::vector<std::thread> running;
            // Starts at 1 because the calling thread does share 0 itself. With threads at 1 no
            // thread is started and the same code gives the single-threaded read.
            for (int t = 1; t < threads; ++t)
                running.emplace_back(work, t);
            work(0);
            // All workers must have ended before the shares are summed and before the bodies and
            // shares they refer to go out of scope.
            for (std::thread& t : running)
                t.join();
            result.seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // Summed by worker number and not by which finished first, so the order of adding does
            // not vary between runs.
            for (const Share& share : shares) {
                result.brep += share.read;
                result.keys += share.keys;
            }
        } catch (const ZEF::FileException&) {
            result.failed = true;
        } catch (const ZEF::GeneralException&) {
            result.failed = true;
        }
        producer.EndProcess();
    }
    return result;
}

QueryRecord Query(const std::string& path, const DriverOptions& options) {
    QueryRecord q;
    ProducerSetup setup(options);
    ZEF::PROEProducer producer(ZEF::UTF16String::FromUTF8(path), &setup.producerOptions);
    const ZEF::FileQueryResult* result = producer.QueryFile();
    // Without a result the record goes back with its default values.
    if (!result)
        return q;
    result->IsRecognized(q.recognized);
    result->IsAssembly(q.isAssembly);
    ZEF::UTF16String text;
    // U8 copies the text into the record before the same variable is handed to the next call.
    result->Version(text);
    q.version = U8(text);
    result->UnsupportedVersion(q.unsupported, text);
    q.unsupportedVersion = U8(text);
    return q;
}

// Maps the short names used to choose extension data to the type ids that
// DriverOptions::extensionDataTypeIds holds. The match is exact, and an unknown name gives an
// empty string, which the caller has to check for.
std::string ExtensionDataTypeId(const std::string& name) {
    if (name == "material")
        return ZEF::MaterialExtensionData::PhysicalMaterialExtensionData2::kExtensionDataTypeId;
    if (name == "semantic-pmi")
        return ZEF::PMI3DAExtensionData::SemanticExtensionData::kExtensionDataTypeId;
    if (name == "visual-pmi")
        return ZEF::PMI3DAExtensionData::VisualPMIExtensionData::kExtensionDataTypeId;
    return std::string();
}

nlohmann::json ToJson(const RunResult& result) {
    nlohmann::json j;
    j["recognized"] = result.recognized;
    // Null when the run failed before the root id was known.
    j["root"] = result.rootId.empty() ? nlohmann::json() : nlohmann::json(result.rootId);
    nlohmann::json objects = nlohmann::json::array();
    for (const auto& o : result.objects) {
        // Id, kind, name and children are written for each object, children even when empty. The
        // keys below appear only when there is something to show, so a reader must treat them as
        // optional; goneAfterDispose, for one, is there only if the run disposed of its objects.
        nlohmann::json jo{
            {"id", o.id}, {"kind", o.kind}, {"name", o.name}, {"children", o.children}};
        if (!o.references.empty())
            jo["references"] = o.references;
        if (o.changeKey)
            jo["changeKey"] = *o.changeKey;
        if (!o.facts.empty())
            jo["facts"] = o.facts;
        if (o.goneAfterDispose)
            jo["goneAfterDispose"] = *o.goneAfterDispose;
        objects.push_back(std::move(jo));
    }
    j["objects"] = objects;
    if (!result.missing.empty())
        j["missing"] = result.missing;
    nlohmann::json events = nlohmann::json::array();
    for (const auto& e : result.events) {
        nlohmann::json je = {
            {"type", e.type}, {"code", e.code}, {"reporter", e.reporter}, {"file", e.file}};
        if (!e.reason.empty())
            je["reason"] = e.reason;
        events.push_back(std::move(je));
    }
    j["events"] = events;
    if (result.error) {
        const ErrorRecord& e = *result.error;
        // A negative code means that no code was given and is written as null, as is an empty file
        // name. Code 0 is kept as a number.
        j["error"] = {{"exception", e.exception},
                      {"code", e.code < 0 ? nlohmann::json() : nlohmann::json(e.code)},
                      {"file", e.file.empty() ? nlohmann::json() : nlohmann::json(e.file)},
                      {"message", e.message}};
        if (!e.reason.empty())
            j["error"]["reason"] = e.reason;
    } else {
        // The "error" key is written either way, so a reader can test it for null instead of for
        // presence.
        j["error"] = nullptr;
    }
    return j;
}

nlohmann::json ToJson(const QueryRecord& q) {
    return {{"recognized", q.recognized},
            {"assembly", q.isAssembly},
            {"version", q.version},
            {"unsupported", q.unsupported},
            {"unsupportedVersion", q.unsupportedVersion}};
}

} // namespace zefhost
