// The one fixture for tests that run a producer pass over a model file they
// write: the producer with its options, filter and events, the objects the
// pass built, the pass context and the pass's toolkit model. The producer is
// driven as the host drives it, through its implementation object, so the
// fixture reaches the pass without the session accessor.
#pragma once

#include "brep/body_data.h"
#include "document/part.h"
#include "producer/pass_context.h"
#include "producer/producer_impl.h"
#include "support/model_dir.h"
#include "support/stand_in.h"
#include "zef/zef_api.h"
#include "zef_proe/producer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zeftest {

class PassFixture : public StandInTest {
protected:
    void TearDown() override {
        End();
        StandInTest::TearDown();
    }

    // Writes the model (a part unless `header` says otherwise) and begins a
    // pass on it; false when BeginProcess threw a file exception (its code is
    // in thrown_). Each pass reads a file of its own, widget1.prt,
    // widget2.prt, ... (the toolkit reads a file once per session).
    bool Begin(const std::string& json, const ZEF::FilterOptions* filter = nullptr,
               const ZEF::IdSet& typeIds = ZEF::IdSet(), const std::string& header = "#UGC:2 PART",
               const std::string& extension = ".prt") {
        End();
        path_ = dir_.WriteModel("widget" + std::to_string(++passes_) + extension, header, json);
        producer_ =
            std::make_unique<ZEF::PROEProducerImpl>(ZEF::UTF16String::FromUTF8(path_), &options_);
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
        if (model_)
            KGetSession()->EraseModelByName(model_->Name()).release();
        model_.release();
    }

    // The pass of the producer.
    ZEF::PROEPassContext& Pass() const { return producer_->Pass(); }
    ZEF::ObjectCollector& Collector() const { return Pass().Collector(); }
    ZEF::IObject* Load(const ZEF::UTF8String& id) const { return producer_->Load(id); }
    template <class T> const T* Find(const ZEF::UTF8String& id) const {
        return dynamic_cast<const T*>(Load(id));
    }
    // The pass's toolkit model, retrieved again (counted) the first time.
    const xrchandle<KWModel>& Model() {
        if (!model_ && !path_.empty()) {
            xrchandle<KWSession> work =
                xrchandle<KWSession>::attach(KWSession::cast(KGetSession()));
            model_ = work->RetrieveModel(path_, false, {}, {}, {});
            EXPECT_TRUE(model_) << gstub::LastRefusal();
        }
        return model_;
    }
    // The root file's first child as a part; null when there is none.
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
    // Runs `body`, which must fail with the toolkit's kernel error `number`;
    // the error is released.
    template <class F> static void ExpectKernelError(F&& body, std::int32_t number) {
        try {
            body();
            ADD_FAILURE() << "no toolkit error came out";
        } catch (xthrowable* error) {
            const KXKernelError* kernel = KXKernelError::cast(error);
            EXPECT_TRUE(kernel && kernel->ErrorNumber() == number);
            xrcunirelease(error);
        }
    }

    ModelDir dir_;
    std::string path_;
    ZEF::PROEProducerOptions options_;
    ZEF::EventManager events_;
    std::unique_ptr<ZEF::PROEProducerImpl> producer_;
    int passes_ = 0;
    std::size_t firstEvent_ = 0;
    ZEF::FileException::FileErrorCodeEnum thrown_ = ZEF::FileException::kNothingProduced;

private:
    xrchandle<KWModel> model_;
};

} // namespace zeftest
