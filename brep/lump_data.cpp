/*
 * Presents one body entry as a lump with a single shell, which is built from that entry on the
 * first request and handed out again afterwards.
 */
#include "brep/lump_data.h"
#include "brep/shell_data.h"
#include "brep/toolkit_mutex.h"

using namespace ZEF;

GrLumpData::GrLumpData(const xrchandle<KBody>& entry, const IBaseData* owner) : ILumpData(owner) {
    GrToolkitLock lock(GrToolkitMutex);
    entry_ = entry;
}

GrLumpData::~GrLumpData() {
    GrToolkitLock lock(GrToolkitMutex);
    // The shell has this lump as its owner, so it goes before the entry, and both go while the
    // lock is still held.
    shell_.reset();
    entry_.release();
}

DataReturnCodeEnum GrLumpData::ShellCount(int& count) const {
    count = 1;
    return kDataSuccess;
}

DataReturnCodeEnum GrLumpData::Shell(int index, IShellData*& shell) const {
    GrToolkitLock lock(GrToolkitMutex);
    if (index != 0)
        return kDataNoObject;
    if (!shell_)
        shell_ = std::make_unique<GrShellData>(entry_, this);
    shell = shell_.get();
    return kDataSuccess;
}

DataReturnCodeEnum GrLumpData::QueryFlag(bool& flag) const {
    flag = false;
    return kDataSuccess;
}
