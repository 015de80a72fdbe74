// GrLumpData: one entry of a body's toolkit body list as the host's lump.
// A lump has exactly one shell, made on the first request and owned (and
// destroyed) by the lump. Operations that call the toolkit or make the shell
// take GrToolkitMutex.
#pragma once

#include "granite/granite.h"
#include "zef/brep.h"

#include <memory>

class GrShellData;

class GrLumpData : public ZEF::ILumpData, public ZEF::IDataResourceManager {
public:
    // Keeps a reference to the body-list entry.
    GrLumpData(const xrchandle<KBody>& entry, const ZEF::IBaseData* owner);
    ~GrLumpData() override;

    ZEF::DataReturnCodeEnum ShellCount(int& count) const override;
    // Index 0 only; any other index answers 1 and leaves `shell` alone.
    ZEF::DataReturnCodeEnum Shell(int index, ZEF::IShellData*& shell) const override;
    ZEF::DataReturnCodeEnum QueryFlag(bool& flag) const override;

private:
    xrchandle<KBody> entry_;
    mutable std::unique_ptr<GrShellData> shell_;
};
