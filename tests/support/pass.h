// A producer pass over a part model file, for tests that build document
// objects from the pass's toolkit model: the producer is published, its
// collector and style ids are there, and the model is at hand.
#pragma once

#include "producer/producer_impl.h"
#include "support/model_dir.h"
#include "support/stand_in.h"
#include "zef/exceptions.h"
#include "zef_proe/producer.h"

#include <memory>
#include <string>

namespace zeftest {

class PassTest : public StandInTest {
protected:
    void TearDown() override {
        End();
        StandInTest::TearDown();
    }
    // Begins a pass on a part whose description is `json`, with the given
    // requested extension-data type ids; answers the pass's model. Each pass
    // reads a file of its own (the session reads a file once).
    xrchandle<KWModel> Begin(const std::string& json, const ZEF::IdSet& typeIds = ZEF::IdSet()) {
        const std::string path =
            dir_.WriteModel("p" + std::to_string(passes_++) + ".prt", "#UGC:2 PART", json);
        producer_ =
            std::make_unique<ZEF::PROEProducer>(ZEF::UTF16String::FromUTF8(path), &options_);
        producer_->BeginProcess(typeIds, nullptr, &events_);
        xrchandle<KWSession> work = xrchandle<KWSession>::attach(KWSession::cast(KGetSession()));
        model_ = work->RetrieveModel(path, false, {}, {}, {});
        EXPECT_TRUE(model_) << gstub::LastRefusal();
        return model_;
    }
    void End() {
        if (producer_)
            producer_->EndProcess();
        producer_.reset();
        if (model_)
            KGetSession()->EraseModelByName(model_->Name()).release();
        model_.release();
    }
    static ZEF::PROEProducerImpl& Impl() { return *ZEF::PROEProducerImpl::Current(); }
    static ZEF::ObjectCollector& Collector() { return *Impl().Collector(); }
    template <class T> static const T* Find(const ZEF::UTF8String& id) {
        return dynamic_cast<const T*>(Collector().QueryObject(id));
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

    int passes_ = 0;
    ModelDir dir_;
    ZEF::PROEProducerOptions options_;
    ZEF::EventManager events_;
    std::unique_ptr<ZEF::PROEProducer> producer_;
    xrchandle<KWModel> model_;
};

} // namespace zeftest
