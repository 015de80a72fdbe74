// What every surface data object shares: the face's number as surface id
// and data id, the source tags, the parameter box read from the toolkit
// surface, and the frame of an adaptor over one toolkit surface.
//
// A surface has no number of its own: it reports the number of the face it
// belongs to and is told apart from the face by its source tag. Every
// operation that calls the toolkit holds GrToolkitMutex for its whole body,
// constructors included; destructors release their handles under it too.
#pragma once

#include "brep/toolkit_mutex.h"
#include "granite/granite.h"
#include "zef/surface.h"

#include <cstdint>

extern const char16_t* const kGrPlaneSourceTag;
extern const char16_t* const kGrCylinderSourceTag;
extern const char16_t* const kGrConeSourceTag;
extern const char16_t* const kGrSphereSourceTag;
extern const char16_t* const kGrTorusSourceTag;
extern const char16_t* const kGrNurbsSurfaceSourceTag;
extern const char16_t* const kGrRuledSurfaceSourceTag;

// The data id of a surface: the face number in decimal (as an unsigned
// 32-bit number) with `tag`; 3 when the text is empty or "0", the id then
// holding that text and the tag left alone.
ZEF::DataReturnCodeEnum GrSurfaceDataId(std::uint32_t faceId, const char16_t* tag,
                                        ZEF::UTF8String& id, ZEF::UTF16String& sourceTag);

// The parameter box of a toolkit surface: 1, the box untouched, without a
// surface, a box or either corner.
ZEF::DataReturnCodeEnum GrSurfaceParameterRange(const xrchandle<KSurface>& surface,
                                                ZEF::ParameterBox& box);

// The frame of a surface adaptor over a toolkit surface of class Toolkit,
// presented through the host interface Interface: the surface handle (the
// first field, so released last) and the face number, the data id, the
// surface id and the parameter box. An empty handle still gives an adaptor,
// which answers 1 wherever it needs the surface.
template <class Interface, class Toolkit> class GrSurfaceAdaptor : public Interface {
public:
    ZEF::DataReturnCodeEnum DataId(ZEF::UTF8String& id,
                                   ZEF::UTF16String& sourceTag) const override {
        GrToolkitLock lock(GrToolkitMutex);
        return GrSurfaceDataId(faceId_, tag_, id, sourceTag);
    }
    std::uint32_t SurfaceId() const override { return faceId_; }
    ZEF::DataReturnCodeEnum ParameterRange(ZEF::ParameterBox& box) const override {
        GrToolkitLock lock(GrToolkitMutex);
        return GrSurfaceParameterRange(surface_, box);
    }

protected:
    GrSurfaceAdaptor(const xrchandle<Toolkit>& surface, const ZEF::IBaseData* owner,
                     std::uint32_t faceId, const char16_t* tag)
        : Interface(owner), faceId_(faceId), tag_(tag) {
        GrToolkitLock lock(GrToolkitMutex);
        surface_ = surface;
    }
    ~GrSurfaceAdaptor() override {
        GrToolkitLock lock(GrToolkitMutex);
        surface_.release();
    }

    xrchandle<Toolkit> surface_;
    const std::uint32_t faceId_;

private:
    const char16_t* const tag_;
};
