// The positions of a body's vertices with their ids, found again by
// position within a tolerance.
#pragma once

// A position and the tolerance within which another position is the same.
struct GrPointKey {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double tolerance = 0.0;
};
