// Render styles made from the toolkit's colour attributes, and the style ids
// by which objects name them: equal appearances share one style id and one
// style object.
#pragma once

#include "granite/granite.h"
#include "zef/style.h"

namespace ZEF {

class PROEPassContext;

class PROEStyle : public IRenderStyle {
public:
    // Reads the attribute's values; keeps no handle.
    PROEStyle(const UTF8String& id, const xrchandle<KColorAttribute>& attribute);
    ~PROEStyle() override;

    UTF8String Id() const override { return id_; }
    UTF16String Name() const override { return UTF16String(); }
    IsValueSpecifiedEnum ChangeKey(SnapshotVersionEnum version, UTF8String& key) const override;

    IsValueSpecifiedEnum DiffuseColor(Color& color) const override;
    IsValueSpecifiedEnum DiffuseFactor(double& factor) const override;
    IsValueSpecifiedEnum AmbientFactor(double& factor) const override;
    IsValueSpecifiedEnum SpecularColor(Color& color) const override;
    IsValueSpecifiedEnum SpecularFactor(double& factor) const override;
    IsValueSpecifiedEnum Shininess(double& shininess) const override;
    IsValueSpecifiedEnum Opacity(double& opacity) const override;

private:
    UTF8String id_;
    // Black when the attribute has no colour (or no highlight colour); the
    // style id then lacks those three texts.
    Color diffuse_;
    Color specular_;
    double diffuseFactor_ = 0.0;
    double ambientFactor_ = 0.0;
    double specularFactor_ = 0.0;
    double shininess_ = 0.0;
    double opacity_ = 1.0;
};

namespace PROEUtil {

// The style id of a colour attribute: its values, each with six decimals in
// the classic locale, composed into one id. `id` is left unchanged without
// an attribute.
void MakeStyleId(const xrchandle<KColorAttribute>& attribute, UTF8String& id);

// The item's first colour attribute; empty when it has none (or for no item).
xrchandle<KColorAttribute> FindColorAttribute(const xrchandle<KItem>& item);

// The model's own colour attribute: the first attribute of its colour list
// whose target is the model itself (kind 1 or 2, item -1); empty when that
// one is no colour attribute or there is none.
xrchandle<KColorAttribute> FindColorAttributeOfModel(const xrchandle<KWModel>& model);

// Registers the style of a colour attribute as every creator of styles
// does: adds its id to `ownStyles` (when given) and, the first time the id is
// seen in the pass, adds a PROEStyle to the collector and the id to the
// producer's style ids. Answers the id; empty without an attribute or
// without a running producer.
UTF8String RegisterStyle(const xrchandle<KColorAttribute>& attribute, IdSet* ownStyles);
// The same in the pass given.
UTF8String RegisterStyle(PROEPassContext& pass, const xrchandle<KColorAttribute>& attribute,
                         IdSet* ownStyles);

} // namespace PROEUtil
} // namespace ZEF
