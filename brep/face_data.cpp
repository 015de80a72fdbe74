/*
 * Wraps a toolkit face for the host, with its loops and its surface as owned children. Loop builds
 * the children for the whole loop list at once, while Surface leaves the choice of class to
 * GrCreateSurfaceData. Both keep what they made and hand out plain pointers, which are valid for
 * as long as the face lives.
 */
#include "brep/face_data.h"
#include "brep/brep_util.h"
#include "brep/face_surface.h"
#include "brep/loop_data.h"
#include "brep/toolkit_mutex.h"
#include "zef/util.h"

using namespace ZEF;

GrFaceData::GrFaceData(xrchandle<KFace> face, xrchandle<KList> loopList, const IBaseData* shell)
    : IFaceData(shell) {
    GrToolkitLock lock(GrToolkitMutex);
    face_ = std::move(face);
    loopList_ = std::move(loopList);
}

GrFaceData::~GrFaceData() {
    GrToolkitLock lock(GrToolkitMutex);
    // Children are destroyed before the handles they were made from, and everything goes while the
    // lock is held.
    surface_.reset();
    loops_.clear();
    loopList_.release();
    face_.release();
}

DataReturnCodeEnum GrFaceData::DataId(UTF8String& id, UTF16String& sourceTag) const {
    GrToolkitLock lock(GrToolkitMutex);
    const DataReturnCodeEnum made = PROEUtil::MakeSubEntityDataId(id, sourceTag, face_, 0);
    if (made != kDataSuccess)
        return made;
    // Faces of another status carry no attributes of their own.
    if (GrWantedCustomAttributes(this) && face_->GetFaceStatus() == 0)
        GrAttachSubEntityAttributes(this, id, face_);
    return kDataSuccess;
}

DataReturnCodeEnum GrFaceData::Loop(int index, ILoopData*& loop) const {
    GrToolkitLock lock(GrToolkitMutex);
    loop = nullptr;
    // A missing list counts as empty, so the range check below turns down every index.
    const std::int32_t count = loopList_ ? loopList_->GetCount() : 0;
    if (index < 0 || index >= count)
        return kDataNoObject;
    // Empty can only mean not built yet, because a valid index has just proved that the count is
    // above 0.
    if (loops_.empty()) {
        const std::uint32_t number = static_cast<std::uint32_t>(face_ ? face_->GetId() : 0);
        // Filled aside and moved in when complete: if an item throws halfway, the member stays
        // empty and the next request starts over.
        std::vector<std::unique_ptr<GrLoopData>> made;
        made.reserve(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i) {
            xrchandle<KLoop> entry = xrchandle_cast<KLoop>(loopList_->GetItem(i));
            // One entry is made for each list item, whatever the cast gave, so positions here
            // match the list's indices.
            made.push_back(std::make_unique<GrLoopData>(entry, this, number));
        }
        loops_ = std::move(made);
    }
    loop = loops_[static_cast<std::size_t>(index)].get();
    return kDataSuccess;
}

DataReturnCodeEnum GrFaceData::Surface(ISurfaceData*& surface) const {
    GrToolkitLock lock(GrToolkitMutex);
    surface = nullptr;
    // Asked on every call, even when the surface data is already kept; a face that gives no
    // surface fails before the cache is looked at.
    const xrchandle<KSurface> toolkitSurface = face_ ? face_->GetSurface() : xrchandle<KSurface>();
    if (!toolkitSurface) {
        AssertOption::IsAssertEnabled();
        return kDataNoObject;
    }
    if (surface_) {
        surface = surface_.get();
        return kDataSuccess;
    }
    // The face handle needs no further check, since a surface was obtained through it. A null
    // result leaves the cache empty.
    surface_ =
        GrCreateSurfaceData(toolkitSurface, this, static_cast<std::uint32_t>(face_->GetId()));
    surface = surface_.get();
    return surface ? kDataSuccess : kDataNoObject;
}

bool GrFaceData::Sense() const {
    GrToolkitLock lock(GrToolkitMutex);
    // A missing face reads as false, the same as a sense of 0.
    return face_ && face_->GetSense() != 0;
}

DataReturnCodeEnum GrFaceData::LoopCount(int& count) const {
    GrToolkitLock lock(GrToolkitMutex);
    if (!loopList_) {
        count = 0;
        return kDataNoObject;
    }
    // A negative count is still written out; only the return code marks it as no answer.
    count = loopList_->GetCount();
    return count < 0 ? kDataNoObject : kDataSuccess;
}

DataReturnCodeEnum GrFaceData::QueryFlag(bool& flag) const {
    GrToolkitLock lock(GrToolkitMutex);
    flag = false;
    return kDataSuccess;
}

DataReturnCodeEnum GrFaceData::QuerySecondFlag(bool& flag) const {
    flag = false;
    return kDataSuccess;
}
