#pragma once

class CAnimCurve;
struct SequenceDataCursor;

// Reads a channel count and that many channel records (name, type, iterations, point count and
// 24-byte points) into the curve, marking the curve, each channel and each point changed so that
// they bake on first use. False (the file failed) for a count or point list that does not fit or
// a name that does not end inside the file.
bool AnimCurve_ReadChannels(SequenceDataCursor& cursor, CAnimCurve* curve);
