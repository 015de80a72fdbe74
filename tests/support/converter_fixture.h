// A pass over a written part whose part converts no annotations itself:
// the test runs the annotation converter over the model with the PMI kinds
// it asks for, and reads the callouts and their PMI.
#pragma once

#include "document/part.h"
#include "pmi/annotation_callout.h"
#include "pmi/annotation_converter.h"
#include "pmi/part_scope_data.h"
#include "pmi/pmi_store.h"
#include "producer/pass_context.h"
#include "support/pass_fixture.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace zeftest {

class ConverterFixture : public PassFixture {
protected:
    using Json = nlohmann::json;

    static const ZEF::UTF8String& SemanticType() {
        static const ZEF::UTF8String id =
            ZEF::PMI3DAExtensionData::SemanticExtensionData::kExtensionDataTypeId;
        return id;
    }
    static const ZEF::UTF8String& VisualType() {
        static const ZEF::UTF8String id =
            ZEF::PMI3DAExtensionData::VisualPMIExtensionData::kExtensionDataTypeId;
        return id;
    }

    // Begins the pass over `json` and makes the converter (not run yet).
    void OpenModel(const std::string& json, bool semantic, bool visual) {
        filter_.Set(ZEF::FilterOptions::kWantPMI, false);
        ZEF::IdSet types;
        if (semantic)
            types.AddWithoutUniquenessCheck(SemanticType());
        if (visual)
            types.AddWithoutUniquenessCheck(VisualType());
        ASSERT_TRUE(Begin(json, &filter_, types)) << gstub::LastRefusal();
        part_ = const_cast<ZEF::PROEPart*>(Part());
        ASSERT_NE(part_, nullptr);
        converter_ = std::make_unique<ZEF::PROEAnnotationConverter>(Model(), *part_, Pass());
    }
    void Close() {
        converter_.reset();
        End();
        part_ = nullptr;
    }
    void TearDown() override {
        converter_.reset();
        PassFixture::TearDown();
    }
    std::vector<const ZEF::PROEAnnotationCallout*> Callouts() {
        std::vector<const ZEF::PROEAnnotationCallout*> found;
        for (std::uint64_t i = 0; i < part_->ChildCount(); ++i)
            if (const auto* c = Find<ZEF::PROEAnnotationCallout>(part_->ChildId(i).Id()))
                found.push_back(c);
        return found;
    }
    // The callout's content of that type; null when it answers none.
    static Json Content(const ZEF::PROEAnnotationCallout& callout, const ZEF::UTF8String& type) {
        ZEF::ExtensionDataContent content;
        if (callout.ExtensionDataByTypeId(type, content) != ZEF::kSpecified)
            return Json();
        return Json::parse(content.Data());
    }
    ZEF::UTF8String IdOf(const std::string& local) const {
        return ZEF::ObjectIdUtil::ComposeTripleSegmentId(part_->Id(), local, ZEF::UTF8String());
    }
    static ZEF::UTF8String PlaneOf(const ZEF::PROEAnnotationCallout& callout) {
        ZEF::UTF8String plane;
        callout.AnnotationPlaneId(plane);
        return plane;
    }

    ZEF::FilterOptions filter_;
    ZEF::PROEPart* part_ = nullptr;
    std::unique_ptr<ZEF::PROEAnnotationConverter> converter_;
};

} // namespace zeftest
