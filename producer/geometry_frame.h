// What every geometry object with units shares (the solid body, polygon
// meshes, work features, wire bodies): its length and display units, its
// visibility and the scaling transform that presents a model in a unit the
// toolkit does not name. The objects keep one as a member and answer the
// host's unit, visibility and transform queries from it; their builder sets
// it with one call (Set) before the object is handed over. Annotation
// callouts have no frame; annotation planes are made without units or scale.
#pragma once

#include "granite/granite.h"
#include "producer/toolkit_codes.h"
#include "zef/enums.h"
#include "zef/values.h"

#include <memory>

namespace ZEF {

class PROEGeometryFrame {
public:
    // `defaultLengthUnit`: what LengthUnit answers until a unit is set.
    explicit PROEGeometryFrame(UnitTypeEnum defaultLengthUnit = PROECodes::kDefaultGeometryLengthUnit)
        : lengthUnit_(defaultLengthUnit) {}

    // The owner's length unit (also as the display length unit), its display
    // angle unit, the visibility and the scale (ModelScale of the owner's
    // model, read once per builder).
    void Set(UnitTypeEnum lengthUnit, UnitTypeEnum displayAngleUnit, bool visible, double scale);
    // The scale at which a model's geometry is presented: its scale factor
    // when its length-unit code is the one the toolkit does not name, else 1.
    static double ModelScale(const xrchandle<KWModel>& model);

    void SetLengthUnit(UnitTypeEnum unit) { lengthUnit_ = unit; }
    void SetDisplayLengthUnit(UnitTypeEnum unit) { displayLengthUnit_ = unit; }
    void SetDisplayAngleUnit(UnitTypeEnum unit) { displayAngleUnit_ = unit; }
    void SetVisible(bool visible) { visible_ = visible; }
    // Presents `factor` as a uniform scaling; a factor equal to 1 within
    // MathUtil::kZEROTOLERANCE changes nothing, a later factor replaces an
    // earlier one.
    void ApplyScale(double factor);

    // Null unless a scale other than 1 was applied.
    const Matrix3d* Transform() const { return transform_.get(); }
    // Each is specified whatever the unit.
    IsValueSpecifiedEnum LengthUnit(UnitTypeEnum& unit) const;
    IsValueSpecifiedEnum DisplayLengthUnit(UnitTypeEnum& unit) const;
    IsValueSpecifiedEnum DisplayAngleUnit(UnitTypeEnum& unit) const;
    bool IsVisible() const { return visible_; }

private:
    UnitTypeEnum lengthUnit_;
    UnitTypeEnum displayLengthUnit_ = kUnitUnknown;
    UnitTypeEnum displayAngleUnit_ = kUnitUnknown;
    bool visible_ = true;
    std::unique_ptr<Matrix3d> transform_;
};

} // namespace ZEF
