// What every B-rep data object shares: data ids and their source tags, the
// walk up to the owning body, the model's tolerances and the custom
// attributes that bodies, faces and edges attach to their data ids.
#pragma once

#include "granite/granite.h"
#include "zef/brep.h"
#include "zef/namevalue.h"
#include "zef/strings.h"

#include <cstdint>

namespace ZEF {
class PROECustomAttributeSet;
} // namespace ZEF

class GrBodyData;

// Source tags of the data ids, one per kind of data object.
extern const char16_t* const kGrBodySourceTag;
extern const char16_t* const kGrFaceSourceTag;
extern const char16_t* const kGrEdgeSourceTag;
extern const char16_t* const kGrWireEdgeSourceTag;
extern const char16_t* const kGrVertexSourceTag;

namespace ZEF {
namespace PROEUtil {

// The data id of a face or an edge (mode 0) or of a wire edge (mode 1, the
// number of the curve's entity): kDataSuccess when made, else
// kDataNotAvailable (the id may then still hold the item's number).
DataReturnCodeEnum MakeSubEntityDataId(UTF8String& id, UTF16String& sourceTag,
                                       const xrchandle<KItem>& item, int mode);

// The data id of a vertex (mode 2 only): kDataSuccess when made, else
// kDataNoObject.
DataReturnCodeEnum MakeVertexDataId(UTF8String& id, UTF16String& sourceTag, std::uint32_t vertexId,
                                    int mode);

} // namespace PROEUtil
} // namespace ZEF

// The body that owns `data` directly or through its owners; null when the
// chain ends without one. Takes no lock.
GrBodyData* GrFindOwningBody(const ZEF::IBaseData* data);

// The change key of a body, solid or wire: its geometry and sub-entity
// styles, its source geometry type, the walk of its B-rep data and the
// extension data `requested` (the pass that made it); hashed.
void GrAppendBodyChangeKey(const ZEF::IBrep& body, const ZEF::IdSet& requested,
                           ZEF::SnapshotVersionEnum version, ZEF::UTF8String& key);

// The model's angular and linear tolerances, read under the lock.
void GrReadModelScalars(const xrchandle<KWModel>& model, double& angular, double& linear);

// Appends the wanted general attributes of `attributes` whose category is
// `category` to `out`, as texts; values of other types are skipped.
void GrCollectCustomAttributes(const xrchandle<KList>& attributes,
                               const ZEF::PROECustomAttributeSet* wanted,
                               ZEF::NameValuePairSet& out, std::int32_t category);

// The custom attributes wanted by the pass that made the body owning `data`
// (captured by the body when it was made); null without a body or when the
// set is empty. Never asks the producer.
const ZEF::PROECustomAttributeSet* GrWantedCustomAttributes(const ZEF::IBaseData* data);

// The custom-attribute step that follows a successful DataId of a face or
// an edge: reads the item's general attributes (category 0) once per data
// id into its body's custom attributes. Faces whose status is not 0 do not
// come here.
void GrAttachSubEntityAttributes(const ZEF::IBaseData* data, const ZEF::UTF8String& id,
                                 const xrchandle<KItem>& item);
