/*
 * Presents the faces recorded for one body entry as a shell without wires. The constructor finds
 * the face container through the lump's owner, FaceCount reads its size, and the first valid Face
 * call builds all the face objects, which later calls only index.
 */
#include "brep/shell_data.h"
#include "brep/body_data.h"
#include "brep/face_data.h"
#include "brep/lump_data.h"
#include "brep/toolkit_mutex.h"
#include "zef/util.h"

using namespace ZEF;

GrShellData::GrShellData(const xrchandle<KBody>& entry, const GrLumpData* lump) : IShellData(lump) {
    GrToolkitLock lock(GrToolkitMutex);
    // A lump made for anything but a body has no container to show.
    const auto* body = lump ? dynamic_cast<const GrBodyData*>(lump->Owner()) : nullptr;
    // Reached for a null lump as well as for an owner of another class; the shell is then usable
    // but has no faces.
    if (!body) {
        AssertOption::IsAssertEnabled();
        return;
    }
    faceContainer_ = body->LookupItem(entry);
}

GrShellData::~GrShellData() {
    GrToolkitLock lock(GrToolkitMutex);
    // The faces go first, then the container, all before the lock is let go.
    faces_.clear();
    faceContainer_.release();
}

DataReturnCodeEnum GrShellData::WireCount(int& count) const {
    count = 0;
    return kDataSuccess;
}

DataReturnCodeEnum GrShellData::Wire(int, IWireData*& wire) const {
    wire = nullptr;
    return kDataNoObject;
}

DataReturnCodeEnum GrShellData::FaceCount(int& count) const {
    GrToolkitLock lock(GrToolkitMutex);
    if (!faceContainer_) {
        count = 0;
        return kDataNoObject;
    }
    count = faceContainer_->GetCount();
    return kDataSuccess;
}

DataReturnCodeEnum GrShellData::Face(int index, IFaceData*& face) const {
    GrToolkitLock lock(GrToolkitMutex);
    // With an empty container every index stops here, so an empty `faces_` below can only mean
    // that the faces are not made yet.
    if (!faceContainer_ || index < 0 || index >= faceContainer_->GetCount())
        return kDataNoObject;
    if (faces_.empty()) {
        const std::int32_t count = faceContainer_->GetCount();
        // Built aside and moved in when complete: if making a face throws, `faces_` stays empty
        // and the next request starts afresh.
        std::vector<std::unique_ptr<GrFaceData>> made;
        made.reserve(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i) {
            xrchandle<KFace> entry = xrchandle_cast<KFace>(faceContainer_->GetItem(i));
            // The loops must be read before `entry` is moved from on the next line. An empty entry
            // still gets a face object, so that positions keep matching the container's indexes.
            xrchandle<KList> loops = entry ? entry->GetLoops() : xrchandle<KList>();
            made.push_back(std::make_unique<GrFaceData>(std::move(entry), std::move(loops), this));
        }
        faces_ = std::move(made);
    }
    face = faces_[static_cast<std::size_t>(index)].get();
    return kDataSuccess;
}

DataReturnCodeEnum GrShellData::QueryFlag(bool& flag) const {
    flag = false;
    return kDataSuccess;
}
