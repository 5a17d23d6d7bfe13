// The rotation animation: the profile turns about the axis step by step in
// perspective and leaves a growing wire mesh of meridians and vertex paths,
// one colour per revolution, until the user stops it and goes back.
#include "animation/rotation.h"

#include <cmath>
#include <string>

#include "platform/services/platform.h"
#include "screen/keys.h"
#include "screen/mouse.h"
#include "screen/page.h"
#include "screen/screen_keys.h"
#include "state/globals.h"

namespace {

// The angle in radians, (a + 180) degrees, with pi as 3.14159.
float turnAngle(float a) { return (a * 3.14159f + 565.486f) / 180.0f; }

ScreenPoint turnedVertex(float vertexX, float vertexY, float cosTheta, float sinTheta) {
    return viewProjection(turnedPoint(vertexX, vertexY, cosTheta, sinTheta));
}

// The two boxes in the lower left corner, with their keys while the profile
// turns and while it is stopped, when a left click released on a box stands
// for its key. The lower box is the pages' return button. The running keys
// are read at every vertex, so they are constants of their own.
constexpr char kStopAfterRevolutionKey = 'X';
constexpr char kStopNowKey = 'S';

std::span<const Button> runningBoxes() {
    static const Button boxes[] = {
        {returnButton().rect, kStopAfterRevolutionKey, 25, 1, TextId::AnimationStopAfterTurn, "[X]"_sj},
        {{0, 368, 87, 383}, kStopNowKey, 24, 1, TextId::AnimationStopNow, "[S]"_sj},
    };
    return boxes;
}

std::span<const Button> stoppedBoxes() {
    static const Button boxes[] = {
        returnButton(),
        {runningBoxes()[1].rect, 'Z', 24, 1, TextId::AnimationResume, "[Z]"_sj},
    };
    return boxes;
}

// Which mouse button stands for which key while the profile turns.
constexpr TextItem kMouseKeyTexts[] = {
    {25, 70, 11, TextId::AnimationLeftButton},
    {24, 70, 11, TextId::AnimationRightButton},
};

void clearKeyHelpRows() {
    setTextColor(7);
    const std::string blanks(kTextColumns, ' ');
    for (int row = 23; row <= 25; ++row) {
        moveTextCursor(row, 1);
        printText(blanks);
    }
}

// Rows 23 to 25 cleared, the two boxes and the labels of the running keys.
void drawRunningKeyHelp() {
    clearKeyHelpRows();
    drawPageButtons(runningBoxes(), kAnimationPageStyle);
    showScreenKeys(screenKeysOf("animation", runningBoxes()));
    for (const TextItem& item : kMouseKeyTexts) printItem(item);
}

}  // namespace

ScreenPoint rotatedVertex(float vertexX, float vertexY, float a) {
    float theta = turnAngle(a);
    return turnedVertex(vertexX, vertexY, std::cos(theta), std::sin(theta));
}

float storedPosition(float v) { return std::nearbyint(v); }

RotationRun::RotationRun()
    : vertexCount_(state::pointIndex()),
      previousScreenX_(vertexCount_ + 1, 0),
      previousScreenY_(vertexCount_ + 1, 0),
      stepAngle_(stepAngleTable[state::rotationStepIndex]),
      frame_(state::profile.axis),
      place_(state::profile.axis) {}

ScreenPoint RotationRun::vertexAt(int i, float c, float s) const {
    if (!place_.moves()) return turnedVertex(state::vertexX[i], state::vertexY[i], c, s);
    const MeridianVertex v = meridianVertex(frame_, state::vertexX[i], state::vertexY[i]);
    return place_(turnedVertex(v.r, v.h, c, s));
}

void RotationRun::startRevolution() {
    revolutionCount_ += 1;
    revolutionColor_ = 7 - static_cast<int>(std::fmod(revolutionCount_, 6.0f));
}

bool RotationRun::drawStep(float sweepAngle) {
    float theta = turnAngle(sweepAngle);
    float cosTheta = std::cos(theta);
    float sinTheta = std::sin(theta);
    const int n = vertexCount_;
    ScreenPoint q = vertexAt(1, cosTheta, sinTheta);
    for (int i = 1; i <= n - 1; ++i) {
        ScreenPoint p = q;
        q = vertexAt(i + 1, cosTheta, sinTheta);
        if (state::linkFlag[i] == 1) drawLine(p.x, p.y, q.x, q.y, revolutionColor_);
        if (revolutionCount_ > 1 || sweepAngle > 1)
            drawLine(p.x, p.y, previousScreenX_[i], previousScreenY_[i], revolutionColor_);
        previousScreenX_[i] = storedPosition(p.x);
        previousScreenY_[i] = storedPosition(p.y);
        if (!pollInput()) return false;
    }
    if (sweepAngle > 1) drawLine(q.x, q.y, previousScreenX_[n], previousScreenY_[n], revolutionColor_);
    previousScreenX_[n] = storedPosition(q.x);
    previousScreenY_[n] = storedPosition(q.y);
    return true;
}

void RotationRun::play() {
    clearScreen();
    fillBox(0, 0, kScreenWidth - 1, kScreenHeight - 1, 1);
    drawRunningKeyHelp();
    stopAfterRevolution_ = 0;
    revolutionCount_ = 0;
    for (;;) {
        startRevolution();
        for (float sweepAngle = 1; sweepAngle <= 361; sweepAngle += stepAngle_) {
            if (!drawStep(sweepAngle)) return;
            presentAnimationStep();
        }
        if (state::rotationSound != 0) playNote("A");
        if (stopAfterRevolution_ == 1 && !stoppedState()) return;
    }
}

// One look at the keyboard and the mouse while the profile turns. A button
// overrides a typed key, and the right button wins over the left.
bool RotationRun::pollInput() {
    std::string key = readKey();
    MouseState mouse = mouseGetState();
    // The left button stands for the lower box's key, the right for the
    // upper one's, wherever the pointer is.
    if (mouse.left != 0) key = kStopAfterRevolutionKey;
    if (mouse.right != 0) key = kStopNowKey;
    if (isCommandKey(key, kStopAfterRevolutionKey)) stopAfterRevolution_ = 1;
    if (isCommandKey(key, kStopNowKey)) return stoppedState();
    return true;
}

// Waits for [B] (end, false) or [Z] (resume, true); the mouse acts where its
// left button is released, on the lower box for B and the upper one for Z.
bool RotationRun::stoppedState() {
    clearKeyHelpRows();
    printPageLabels(stoppedBoxes(), kAnimationPageStyle);
    if (state::rotationSound != 0) playNote("C");
    stopAfterRevolution_ = 0;
    if (waitForPageButton("animation", stoppedBoxes(), kAnimationPageStyle) == stoppedBoxes()[0].key) return false;
    drawRunningKeyHelp();
    return true;
}

void rotationAnimation() {
    if (state::pointIndex() < 2) return;
    RotationRun run;
    run.play();
}
