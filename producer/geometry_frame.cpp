/*
 * Fills a geometry object's frame and answers unit queries from it. Set stores the units and
 * visibility, then passes the scale to ApplyScale, which makes a matrix only for a factor other
 * than 1. The unit getters answer kSpecified even for a unit still unknown.
 */
#include "producer/geometry_frame.h"

#include "producer/units_strings.h"
#include "zef/util.h"

namespace ZEF {

void PROEGeometryFrame::Set(UnitTypeEnum lengthUnit, UnitTypeEnum displayAngleUnit, bool visible,
                            double scale) {
    lengthUnit_ = lengthUnit;
    displayLengthUnit_ = lengthUnit;
    displayAngleUnit_ = displayAngleUnit;
    visible_ = visible;
    ApplyScale(scale);
}

double PROEGeometryFrame::ModelScale(const xrchandle<KWModel>& model) {
    if (!model || model->LengthUnitCode() != PROECodes::kLengthUnitCodeOther)
        return 1.0;
    return PROEUtil::ModelScaleFactor(model);
}

void PROEGeometryFrame::ApplyScale(double factor) {
    if (MathUtil::IsEqual(factor, 1.0, MathUtil::kZEROTOLERANCE))
        return;
    // The matrix is allocated once and reused; SetScalingTransf overwrites it, so factors 2 and
    // then 3 leave 3, not 6.
    if (!transform_)
        transform_ = std::make_unique<Matrix3d>();
    transform_->SetScalingTransf(factor);
}

IsValueSpecifiedEnum PROEGeometryFrame::LengthUnit(UnitTypeEnum& unit) const {
    unit = lengthUnit_;
    return kSpecified;
}

IsValueSpecifiedEnum PROEGeometryFrame::DisplayLengthUnit(UnitTypeEnum& unit) const {
    unit = displayLengthUnit_;
    return kSpecified;
}

IsValueSpecifiedEnum PROEGeometryFrame::DisplayAngleUnit(UnitTypeEnum& unit) const {
    unit = displayAngleUnit_;
    return kSpecified;
}

} // namespace ZEF
