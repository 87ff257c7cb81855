#pragma once

class CAnimCurve;
class CAnimCurveChannel;
class CCurvePoint;

// Make each curve class a script object with its properties: "name" and "channels" of a curve;
// "name", "type", "iterations" and "points" of a channel; "posx" and "value" of a point.
void AnimCurve_InitScriptObject(CAnimCurve* curve);
void AnimCurveChannel_InitScriptObject(CAnimCurveChannel* channel);
void CurvePoint_InitScriptObject(CCurvePoint* point);
