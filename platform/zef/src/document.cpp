/*
 * Default answers for the component, geometry and render-style interfaces, plus the map from
 * sub-entities to their styles. The defaults say "nothing here": null, empty sets, zero counts,
 * false or kNotSpecified. The net queries fall back on the object's own visibility and styles.
 * SubEntityToStylesMap is the part with state: it keeps one entry per sub-entity id, in order of
 * first arrival, and each change to it goes through Add.
 */
#include "zef/component.h"
#include "zef/geometry.h"
#include "zef/style.h"

namespace ZEF {

// ---------------------------------------------------------------- components

const FileProperties* IComponent::FileProperties() const {
    return nullptr;
}
IdSet IComponent::ComponentStyles() const {
    return IdSet();
}
bool IComponent::IsSingleUnderRoot_ex() const {
    return false;
}

// Agrees with the lookup below, which refuses every index; a class that reports a count here needs
// a lookup that answers for it.
std::uint64_t IAssembly::NumberOfOverridingVisibilities() const {
    return 0;
}
// The output arguments are left as they came, so only the return value tells the caller whether
// they were filled.
bool IAssembly::OverridingVisibility(std::uint64_t, IdSet&, bool&) const {
    return false;
}
std::uint64_t IAssembly::NumberOfOverridingStyles() const {
    return 0;
}
bool IAssembly::OverridingStyles(std::uint64_t, IdSet&, IdSet&) const {
    return false;
}
std::uint64_t IAssembly::NumberOfOverridingTransformation() const {
    return 0;
}
bool IAssembly::OverridingTransformation(std::uint64_t, IdSet&, Matrix3d&) const {
    return false;
}

// With no knowledge of parents, the net answer is the object's own.
bool IInstance::IsNetVisible() const {
    return IsVisible();
}
IdSet IInstance::Styles() const {
    return IdSet();
}
IdSet IInstance::NetStyles() const {
    return Styles();
}

// ------------------------------------------------------------------ geometry

double IGeometry::AngularTolerance() const {
    // A negative number cannot be a real tolerance; callers must check the sign before they
    // compute with it.
    return -1.0;
}
double IGeometry::LinearTolerance() const {
    return -1.0;
}
double IGeometry::ParamTolerance() const {
    return -1.0;
}
bool IGeometry::IsNetVisible() const {
    return IsVisible();
}
IdSet IGeometry::Styles() const {
    return IdSet();
}
IdSet IGeometry::NetStyles() const {
    return Styles();
}

// Merges when the id is known. Adding s1 under "f1" and later s1 and s2 under "f1" leaves one
// entry with s1 and s2. The search is linear, so cost grows with the number of entries.
void SubEntityToStylesMap::Add(const UTF8String& subEntityId, const IdSet& styles) {
    for (auto& entry : entries_) {
        if (entry.first == subEntityId) {
            for (const auto& id : styles)
                entry.second.AddWithUniquenessCheck(id);
            return;
        }
    }
    // Built id by id, not copied whole, so that repeats within the incoming set are dropped here
    // as well.
    IdSet own;
    for (const auto& id : styles)
        own.AddWithUniquenessCheck(id);
    entries_.emplace_back(subEntityId, own);
}

// Ids held by both maps are merged; new ones go to the end in the other map's order.
void SubEntityToStylesMap::AppendStylesMap(const SubEntityToStylesMap& other) {
    for (const auto& entry : other.entries_)
        Add(entry.first, entry.second);
}

// Valid indices run from 0 to SubEntityCount() - 1; others, negative ones included, give an empty
// id.
UTF8String SubEntityToStylesMap::SubEntityId(std::int64_t index) const {
    if (index < 0 || index >= SubEntityCount())
        return UTF8String();
    return entries_[static_cast<std::size_t>(index)].first;
}

// An unknown id and an entry without styles both give an empty set, so the result cannot tell them
// apart.
IdSet SubEntityToStylesMap::Styles(const UTF8String& subEntityId) const {
    for (const auto& entry : entries_)
        if (entry.first == subEntityId)
            return entry.second;
    return IdSet();
}

const SubEntityToStylesMap* ISubEntityStyles::StylesMap() const {
    return nullptr;
}
ISubEntityStyles::~ISubEntityStyles() = default;

// -------------------------------------------------------------------- styles

#define ZEF_NOT_SPECIFIED(Name, Type)                                                              \
    IsValueSpecifiedEnum IRenderStyle::Name(Type&) const {                                         \
        return kNotSpecified;                                                                      \
    }
// Each line defines one getter that leaves its argument untouched; a caller may therefore preset a
// fallback value and ignore the return code.
ZEF_NOT_SPECIFIED(DiffuseColor, Color)
ZEF_NOT_SPECIFIED(DiffuseTexture, UTF16String)
ZEF_NOT_SPECIFIED(DiffuseFactor, double)
ZEF_NOT_SPECIFIED(AmbientColor, Color)
ZEF_NOT_SPECIFIED(AmbientTexture, UTF16String)
ZEF_NOT_SPECIFIED(AmbientFactor, double)
ZEF_NOT_SPECIFIED(EmissionColor, Color)
ZEF_NOT_SPECIFIED(EmissionTexture, UTF16String)
ZEF_NOT_SPECIFIED(EmissionFactor, double)
ZEF_NOT_SPECIFIED(SpecularColor, Color)
ZEF_NOT_SPECIFIED(SpecularTexture, UTF16String)
ZEF_NOT_SPECIFIED(SpecularFactor, double)
ZEF_NOT_SPECIFIED(Shininess, double)
ZEF_NOT_SPECIFIED(ShaderType, unsigned long)
ZEF_NOT_SPECIFIED(Reflection, double)
ZEF_NOT_SPECIFIED(Eccentricity, double)
ZEF_NOT_SPECIFIED(Rolloff, double)
ZEF_NOT_SPECIFIED(Transparency, Color)
ZEF_NOT_SPECIFIED(Opacity, double)
ZEF_NOT_SPECIFIED(BumpMap, UTF16String)
ZEF_NOT_SPECIFIED(CutoutTexture, UTF16String)
ZEF_NOT_SPECIFIED(PointStyleMarker, unsigned long)
ZEF_NOT_SPECIFIED(PointStyleMarkerSize, double)
ZEF_NOT_SPECIFIED(CurveStyleFont, unsigned long)
ZEF_NOT_SPECIFIED(CurveStyleWidth, double)
ZEF_NOT_SPECIFIED(CurveStyleFillArea, unsigned long)
#undef ZEF_NOT_SPECIFIED

} // namespace ZEF
