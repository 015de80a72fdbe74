// GrShellData: the one shell of a lump, whose faces are the entries of the
// face container that the body recorded for the lump's body-list entry.
// The faces are made together on the first request and owned (and
// destroyed) by the shell. Operations that call the toolkit or make faces
// take GrToolkitMutex.
#pragma once

#include "granite/granite.h"
#include "zef/brep.h"

#include <memory>
#include <vector>

class GrFaceData;
class GrLumpData;

class GrShellData : public ZEF::IShellData, public ZEF::IDataResourceManager {
public:
    // The face container is the owning body's for `entry`; none when the
    // lump belongs to no body.
    GrShellData(const xrchandle<KBody>& entry, const GrLumpData* lump);
    ~GrShellData() override;

    ZEF::DataReturnCodeEnum WireCount(int& count) const override;
    ZEF::DataReturnCodeEnum Wire(int index, ZEF::IWireData*& wire) const override;
    // 1 (and 0 faces) without a face container.
    ZEF::DataReturnCodeEnum FaceCount(int& count) const override;
    // An index outside the container answers 1 and leaves `face` alone.
    ZEF::DataReturnCodeEnum Face(int index, ZEF::IFaceData*& face) const override;
    ZEF::DataReturnCodeEnum QueryFlag(bool& flag) const override;

private:
    xrchandle<KList> faceContainer_;
    mutable std::vector<std::unique_ptr<GrFaceData>> faces_;
};
