// GrFaceData: a toolkit face (KFace) as the host's face, with the loops of
// its loop list. The loops are made together on the first request and owned
// (and destroyed) by the face. Every operation that calls the toolkit or
// makes loops takes GrToolkitMutex.
#pragma once

#include "granite/granite.h"
#include "zef/brep.h"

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
};
