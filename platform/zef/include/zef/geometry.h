// Geometric objects of the document (bodies, meshes, work features) and the
// styles of their sub-entities.
#pragma once

#include "zef/object.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace ZEF {

// A geometric object. Its own slots follow those of IObject. Tolerances
// answer -1.0 (none) unless overridden; IsNetVisible answers IsVisible and
// NetStyles answers Styles.
class ZEF_API IGeometry : public IObject, public ITransformable, public IUnit, public IVisible {
public:
    virtual double AngularTolerance() const;
    virtual double LinearTolerance() const;
    virtual double ParamTolerance() const;
    virtual bool IsNetVisible() const;
    virtual IdSet Styles() const;
    virtual IdSet NetStyles() const;
};

class ZEF_API IWorkFeature : public IGeometry {
public:
    virtual void Position(double& x, double& y, double& z) const = 0;
};

// The styles of the sub-entities (faces, edges) of one body, by sub-entity
// id, in the order the ids were first added.
class ZEF_API SubEntityToStylesMap {
public:
    // Adds the styles to those of the sub-entity (without repeating an id).
    void Add(const UTF8String& subEntityId, const IdSet& styles);
    void AppendStylesMap(const SubEntityToStylesMap& other);
    std::int64_t SubEntityCount() const { return static_cast<std::int64_t>(entries_.size()); }
    // Empty for an index out of range.
    UTF8String SubEntityId(std::int64_t index) const;
    // Empty for an unknown id.
    IdSet Styles(const UTF8String& subEntityId) const;

private:
    std::vector<std::pair<UTF8String, IdSet>> entries_;
};

class ZEF_API ISubEntityStyles {
public:
    // Null when the object has no map.
    virtual const SubEntityToStylesMap* StylesMap() const;
    virtual ~ISubEntityStyles();
};

} // namespace ZEF
