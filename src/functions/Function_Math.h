// The language's number functions: type tests, random numbers and random
// choice, arithmetic and logarithms, trigonometry, min, max, mean and
// median, and plane geometry (distances, directions, lengthdir).
//
// Every handler reads numbers from the `real` part of its arguments,
// whatever their kind, and reports a failing computation as a non-fatal
// run-time error ("Error in function ln()." and the like), leaving the
// result 0.
#pragma once

#include <cstdint>

#include "code/Variable_Value.h"

// Enters the math functions into the function table.
void RegisterMathFunctions();

// The median of `count` values by their real parts: the first value (in
// argument order) whose rank among them is (count - 1) div 2, so the
// middle one of an odd count and the lower middle one of an even count;
// 0 for no values.
RValue MedianOf(const RValue* values, int32_t count);

// point_direction: the direction in degrees, 0 to 360 exclusive, from
// (x1, y1) to (x2, y2) with y growing downwards.
double PointDirection(double x1, double y1, double x2, double y2);

// lengthdir_x and lengthdir_y: a result within 0.0001 of a whole number is
// that whole number, so that lengthdir_x(10, 90) is exactly 0.
double LengthDirX(double length, double direction);
double LengthDirY(double length, double direction);
