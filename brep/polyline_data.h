// GrPolylineData: a line segment (KLine) as polyline data of exactly two
// points, its start and its end.
#pragma once

#include "granite/granite.h"
#include "zef/curve.h"

class GrPolylineData : public ZEF::IPolyLineData {
public:
    // Takes the lock; keeps the line. An empty handle builds a data object
    // without a line.
    GrPolylineData(const xrchandle<KLine>& line, const ZEF::IBaseData* owner);
    ~GrPolylineData() override;

    ZEF::DataReturnCodeEnum DataId(ZEF::UTF8String& id, ZEF::UTF16String& sourceTag) const override;

    ZEF::DataReturnCodeEnum PolyLineFlag(bool& flag) const override;
    ZEF::DataReturnCodeEnum PointCount(int& count) const override;
    // Index 0 the start point, 1 the end point; 1 with zeros for any other
    // index, without a line and for a point the line lacks.
    ZEF::DataReturnCodeEnum Point(int index, double& x, double& y, double& z) const override;
    ZEF::DataReturnCodeEnum Direction(int index, double& x, double& y, double& z) const override;

    // (0, 0), whatever the line.
    ZEF::DataReturnCodeEnum ParameterRange(ZEF::Interval& range) const override;
    ZEF::DataReturnCodeEnum IsClosed(bool& closed) const override;
    ZEF::DataReturnCodeEnum IsPeriodic(bool& periodic) const override;

private:
    xrchandle<KLine> line_;
};
