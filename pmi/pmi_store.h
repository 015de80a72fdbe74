// PmiStore: the semantic and visual PMI of one part's annotation callouts,
// filed by owner (the callout's object id), with an index from every
// semantic object's id to its owner, so that one callout's PMI can name an
// object of another's. Owned by the part's scope data; producer thread only.
#pragma once

#include "zef/pmi3da_extension_data.h"
#include "zef/util.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

namespace ZEF {

class PmiReferenceKey;

class PmiStore {
public:
    // Kinds of semantic objects, as KindOf numbers them.
    enum Kind : int {
        kShapeAspect = 0,
        kDimensionalSize = 1,
        kDimensionalLocation = 2,
        kGeometricTolerance = 3,
        kSimpleNote = 4,
        kGeneralNote = 5,
        kUnknown = 6,
    };
    // "shapeAspect", ..., "generalNote", "unknown".
    static const char* KindName(int kind);

    // Draws each kind name but "unknown" once, so that generated ids start
    // after the bare names.
    PmiStore();
    ~PmiStore();
    PmiStore(const PmiStore&) = delete;
    PmiStore& operator=(const PmiStore&) = delete;

    // Files the object under the owner: an object without id gets a kind id
    // (drawn again while the store holds that id), one without name its id as name, and its id
    // joins its kind's id set. True: the store owns it. False (null, or an id already registered:
    // the assertion hook is consulted): nothing changes and the caller
    // keeps the object.
    bool RegisterObject(const UTF8String& owner, PMI3DAExtensionData::PMIBase* object);
    // RegisterObject for an owned object: on refusal the object is deleted
    // and null is answered; otherwise the object, now the store's.
    template <class T> T* Register(const UTF8String& owner, std::unique_ptr<T> object) {
        if (!RegisterObject(owner, object.get()))
            return nullptr;
        return object.release();
    }
    // Adds the visual to the owner's container (made when missing); false
    // for null. True: the store owns it.
    bool AddVisual(const UTF8String& owner, PMI3DAExtensionData::VisualPMI* visual);

    // The owner's containers, made when missing.
    PMI3DAExtensionData::SemanticExtensionData& SemanticFor(const UTF8String& owner);
    PMI3DAExtensionData::VisualPMIExtensionData& VisualFor(const UTF8String& owner);
    // The owner's containers, or null; never made.
    PMI3DAExtensionData::SemanticExtensionData* FindSemantic(const UTF8String& owner) const;
    PMI3DAExtensionData::VisualPMIExtensionData* FindVisual(const UTF8String& owner) const;

    // The owner of a registered object; empty when none.
    UTF8String OwnerOf(const UTF8String& objectId) const;
    // The registered object of that id, whichever owner holds it; null when
    // none.
    PMI3DAExtensionData::PMIBase* QueryObject(const UTF8String& objectId) const;
    PMI3DAExtensionData::ShapeAspect* QueryShapeAspect(const UTF8String& objectId) const;
    // Replaces the shape aspect of that id, where its owner holds it, by a
    // datum feature with the same id, items and name. Null, with nothing
    // changed, when the id names no shape aspect. The id stays among the
    // shape-aspect ids.
    PMI3DAExtensionData::DatumFeature* PromoteToDatumFeature(const UTF8String& objectId);

    // The owner's existing semantic or visual container as content, by the
    // container's type id; false, with `content` untouched, for another type
    // id or a missing container. Never makes a container.
    bool ExtensionDataByTypeId(const UTF8String& owner, const UTF8String& typeId,
                               ExtensionDataContent& content) const;

    // The kind of an object by its class (null and other classes: kUnknown,
    // the latter after consulting the assertion hook).
    static int KindOf(const PMI3DAExtensionData::PMIBase* object);
    // A new id for the kind: the kind name drawn from the store's generator.
    UTF8String MakeKindId(int kind);

private:
    using Containers = std::pair<std::unique_ptr<PMI3DAExtensionData::SemanticExtensionData>,
                                 std::unique_ptr<PMI3DAExtensionData::VisualPMIExtensionData>>;
    std::map<UTF8String, Containers> owners_;
    std::map<UTF8String, UTF8String> ownerOfId_;
    UniqueName kindIds_;
};

// "singleShapeAspect:", then the path's items joined by "|" and "|:|" when
// the key has a path, then the entity id: singleShapeAspect:3|7|:|42.
UTF8String MakeShapeAspectId(const PmiReferenceKey& key);
// "datum:", the type's name and ":" with the entity id:
// datum:datum_plane:17.
UTF8String MakeDatumId(std::int32_t entityId, std::uint32_t referenceType);
// The name of a toolkit reference type code ("face", "datum_plane", ...);
// "unknown" beyond the table.
const char* ReferenceTypeName(std::uint32_t referenceType);

} // namespace ZEF
