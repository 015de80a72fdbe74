// GrFaceData: a toolkit face (KFace) as the host's face, with the loops of
// its loop list and the surface data of its surface. The loops are made
// together on the first request, the surface data on the first request that
// can make it; both are owned (and destroyed) by the face. Every operation
// that calls the toolkit or makes children takes GrToolkitMutex.
#pragma once

#include "granite/granite.h"
#include "zef/brep.h"
#include "zef/surface.h"

#include <memory>
#include <vector>

class GrLoopData;

class GrFaceData : public ZEF::IFaceData, public ZEF::IDataResourceManager {
public:
    // Keeps both handles; either may be empty.
    GrFaceData(xrchandle<KFace> face, xrchandle<KList> loopList, const ZEF::IBaseData* shell);
    ~GrFaceData() override;

    // The face's number and "ZEF_FACE_FROM_PROE"; 3 for a number not above
    // 0. Collects the face's wanted custom attributes into its body once
    // per data id.
    ZEF::DataReturnCodeEnum DataId(ZEF::UTF8String& id, ZEF::UTF16String& sourceTag) const override;

    // `loop` is null first; an index outside the loop list answers 1.
    ZEF::DataReturnCodeEnum Loop(int index, ZEF::ILoopData*& loop) const override;
    // `surface` is null first. The surface data chosen by the type of the
    // face's toolkit surface (brep/face_surface.h), made once and kept; 1
    // (the hook consulted) without a toolkit surface, and 1 for a type
    // without surface data or a B-spline form the toolkit does not give,
    // asked again on the next request.
    ZEF::DataReturnCodeEnum Surface(ZEF::ISurfaceData*& surface) const override;
    bool Sense() const override;
    // 1 (and 0 loops) without a loop list.
    ZEF::DataReturnCodeEnum LoopCount(int& count) const override;
    // Both flags answer false.
    ZEF::DataReturnCodeEnum QueryFlag(bool& flag) const override;
    ZEF::DataReturnCodeEnum QuerySecondFlag(bool& flag) const override;

    const xrchandle<KFace>& Handle() const { return face_; }

private:
    xrchandle<KFace> face_;
    xrchandle<KList> loopList_;
    mutable std::vector<std::unique_ptr<GrLoopData>> loops_;
    mutable std::unique_ptr<ZEF::ISurfaceData> surface_;
};
