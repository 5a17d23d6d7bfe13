#pragma once

#include <cstdint>
#include <vector>

#include "view/view.h"

// Command code 2.
void rotationAnimation();

// One run of the rotation animation. Its state lives as long as the object;
// rotationAnimation creates one and plays it. Benchmarks drive single steps.
class RotationRun {
public:
    // Reads the profile size and the step angle; previous positions are zero.
    RotationRun();

    // Clears the screen, draws the key help and turns the profile revolution
    // after revolution until the user returns to the drawing screen.
    void play();

    // Starts the next revolution: count and colour.
    void startRevolution();
    // Draws the step at sweepAngle, polling the input after every vertex.
    // False when the user chose to end the animation while it was stopped.
    bool drawStep(float sweepAngle);

private:
    bool pollInput();
    bool stoppedState();
    // Vertex i turned to the angle with cosine c and sine s, on the screen.
    ScreenPoint vertexAt(int i, float c, float s) const;

    int vertexCount_;
    // Whole dots of any size: a vertex near the eye's depth lands far off the
    // screen, and its path lines must run there, not to a clamped point.
    std::vector<float> previousScreenX_, previousScreenY_;  // 1..vertexCount_
    float stepAngle_;
    float revolutionCount_ = 0;
    int revolutionColor_ = 7;
    int stopAfterRevolution_ = 0;
    AxisFrame frame_;
    ScreenPlacement place_;
};

// Screen position of profile vertex (vertexX, vertexY) turned to angle a in
// degrees; a = 0 is the profile where it was drawn.
ScreenPoint rotatedVertex(float vertexX, float vertexY, float a);

// A screen coordinate as kept for the next step: the nearest whole number,
// halves to even, however far off the screen (the line drawer clips);
// infinities and NaN stay as they are.
float storedPosition(float v);
