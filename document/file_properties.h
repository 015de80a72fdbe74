// The file properties of a part or an assembly: mass unit, originating
// system, the model's parameters as custom properties, and the up vector.
#pragma once

#include "granite/granite.h"
#include "producer/change_key.h"
#include "zef/fileinfo.h"

#include <vector>

namespace ZEF {

class PROEFileProperties : public PROEVersionTextProperties {
public:
    // The version text is the probe record's (the file's header text).
    explicit PROEFileProperties(const UTF8String& versionText);
    ~PROEFileProperties() override;

    IsValueSpecifiedEnum OriginalSystem(UTF16String& value) const override;
    IsValueSpecifiedEnum MassUnit(UnitTypeEnum& unit) const override;
    std::uint64_t CustomPropertyCount() const override { return customProperties_.size(); }
    bool CustomPropertyAt(std::uint64_t index, CustomProperty& property) const override;
    bool ViewData(ZEF::ViewData& data) const override;

    // Reads the mass unit and the parameters of the model, once, right after
    // construction. A null model leaves the properties empty. Toolkit errors
    // pass to the caller.
    void Initialize(const xrchandle<KWModel>& model);

private:
    void ReadParameters(const xrchandle<KWModel>& model);

    UnitTypeEnum massUnit_ = kUnitUnknown;
    std::vector<CustomProperty> customProperties_;
};

} // namespace ZEF
