// Render styles: the appearance that objects name by style id.
#pragma once

#include "zef/object.h"

namespace ZEF {

// Every query answers "not specified" unless a producer overrides it.
class ZEF_API IRenderStyle : public IObject {
public:
    // Describes an object's appearance as independent questions, each with its own answer code and
    // one output reference. A caller has to test the code of each query before using its output,
    // because an answer for one property says nothing about another. The functions are virtual but
    // not pure, so a producer overrides just those it has values for. An override must repeat the
    // exact parameter type and the const, or it hides the default instead of replacing it.
    virtual IsValueSpecifiedEnum DiffuseColor(Color& color) const;
    virtual IsValueSpecifiedEnum DiffuseTexture(UTF16String& texture) const;
    virtual IsValueSpecifiedEnum DiffuseFactor(double& factor) const;
    virtual IsValueSpecifiedEnum AmbientColor(Color& color) const;
    virtual IsValueSpecifiedEnum AmbientTexture(UTF16String& texture) const;
    virtual IsValueSpecifiedEnum AmbientFactor(double& factor) const;
    virtual IsValueSpecifiedEnum EmissionColor(Color& color) const;
    virtual IsValueSpecifiedEnum EmissionTexture(UTF16String& texture) const;
    virtual IsValueSpecifiedEnum EmissionFactor(double& factor) const;
    virtual IsValueSpecifiedEnum SpecularColor(Color& color) const;
    virtual IsValueSpecifiedEnum SpecularTexture(UTF16String& texture) const;
    virtual IsValueSpecifiedEnum SpecularFactor(double& factor) const;
    virtual IsValueSpecifiedEnum Shininess(double& shininess) const;
    // The output is unsigned long, which is 32 bits wide on 64-bit Windows and 64 bits on 64-bit
    // Linux.
    virtual IsValueSpecifiedEnum ShaderType(unsigned long& type) const;
    virtual IsValueSpecifiedEnum Reflection(double& reflection) const;
    virtual IsValueSpecifiedEnum Eccentricity(double& eccentricity) const;
    virtual IsValueSpecifiedEnum Rolloff(double& rolloff) const;
    // Takes a Color, one fraction per channel, while Opacity takes a single double; nothing here
    // derives one from the other.
    virtual IsValueSpecifiedEnum Transparency(Color& transparency) const;
    virtual IsValueSpecifiedEnum Opacity(double& opacity) const;
    virtual IsValueSpecifiedEnum BumpMap(UTF16String& texture) const;
    virtual IsValueSpecifiedEnum CutoutTexture(UTF16String& texture) const;
    virtual IsValueSpecifiedEnum PointStyleMarker(unsigned long& marker) const;
    virtual IsValueSpecifiedEnum PointStyleMarkerSize(double& size) const;
    virtual IsValueSpecifiedEnum CurveStyleFont(unsigned long& font) const;
    virtual IsValueSpecifiedEnum CurveStyleWidth(double& width) const;
    virtual IsValueSpecifiedEnum CurveStyleFillArea(unsigned long& fill) const;
};

} // namespace ZEF
