// A pass over one part file written for the test: the producer with its
// options, filter and events, and the objects the pass built.
#pragma once

#include "brep/body_data.h"
#include "document/part.h"
#include "producer/producer_impl.h"
#include "support/model_dir.h"
#include "support/stand_in.h"
#include "zef/zef_api.h"
#include "zef_proe/producer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zeftest {

class PartPassTest : public StandInTest {
protected:
    void TearDown() override {
        End();
        StandInTest::TearDown();
    }

    // Writes the part and begins a pass on it; false when the pass threw.
    bool Begin(const std::string& json, const ZEF::FilterOptions* filter = nullptr,
               const ZEF::IdSet& typeIds = ZEF::IdSet()) {
        End();
        // The toolkit reads a file once per session: each pass gets a file of its own.
        path_ = dir_.WriteModel("widget" + std::to_string(++passes_) + ".prt", "#UGC:2 PART", json);
        producer_ =
            std::make_unique<ZEF::PROEProducer>(ZEF::UTF16String::FromUTF8(path_), &options_);
        firstEvent_ = events_.ExceptionEvents().size();
        try {
            producer_->BeginProcess(typeIds, filter, &events_);
        } catch (const ZEF::FileException& e) {
            thrown_ = e.ErrorCode();
            return false;
        }
        return true;
    }
    void End() {
        if (producer_)
            producer_->EndProcess();
        producer_.reset();
    }

    ZEF::IObject* Load(const ZEF::UTF8String& id) const { return producer_->Load(id); }
    const ZEF::PROEPart* Part() const {
        const auto* file = dynamic_cast<const ZEF::IFile*>(Load(producer_->RootObjectId().Id()));
        if (!file || file->ChildCount() == 0)
            return nullptr;
        return dynamic_cast<const ZEF::PROEPart*>(Load(file->ChildId(0).Id()));
    }
    // The part's first child as a body; null when it has none.
    GrBodyData* Body() const {
        const ZEF::PROEPart* part = Part();
        if (!part || part->ChildCount() == 0)
            return nullptr;
        return dynamic_cast<GrBodyData*>(Load(part->ChildId(0).Id()));
    }
    // Events of the last pass with that code.
    std::size_t EventsWithCode(ZEF::FileException::FileErrorCodeEnum code) const {
        const auto events = events_.ExceptionEvents();
        std::size_t n = 0;
        for (std::size_t i = firstEvent_; i < events.size(); ++i)
            n += events[i].Exception().ErrorCode() == code;
        return n;
    }

    ModelDir dir_;
    std::string path_;
    ZEF::PROEProducerOptions options_;
    ZEF::EventManager events_;
    std::unique_ptr<ZEF::PROEProducer> producer_;
    int passes_ = 0;
    std::size_t firstEvent_ = 0;
    ZEF::FileException::FileErrorCodeEnum thrown_ = ZEF::FileException::kNothingProduced;
};

} // namespace zeftest
