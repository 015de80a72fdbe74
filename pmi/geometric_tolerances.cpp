#include "pmi/geometric_tolerances.h"

#include "zef/util.h"

namespace ZEF {

namespace PMI = PMI3DAExtensionData;

std::unique_ptr<PMI::GeometricTolerance> NewGeometricTolerance(std::int32_t characteristic) {
    switch (characteristic) {
    case 1:
        return std::make_unique<PMI::StraightnessTolerance>();
    case 2:
        return std::make_unique<PMI::FlatnessTolerance>();
    case 3:
        return std::make_unique<PMI::RoundnessTolerance>();
    case 4:
        return std::make_unique<PMI::CylindricityTolerance>();
    case 5:
        return std::make_unique<PMI::LineProfileTolerance>();
    case 6:
        return std::make_unique<PMI::SurfaceProfileTolerance>();
    case 7:
        return std::make_unique<PMI::AngularityTolerance>();
    case 8:
        return std::make_unique<PMI::PerpendicularityTolerance>();
    case 9:
        return std::make_unique<PMI::ParallelismTolerance>();
    case 10:
        return std::make_unique<PMI::PositionTolerance>();
    case 11:
        return std::make_unique<PMI::ConcentricityTolerance>();
    case 12:
        return std::make_unique<PMI::SymmetryTolerance>();
    case 13:
        return std::make_unique<PMI::CircularRunoutTolerance>();
    case 14:
        return std::make_unique<PMI::TotalRunoutTolerance>();
    default:
        AssertOption::IsAssertEnabled();
        return nullptr;
    }
}

} // namespace ZEF
