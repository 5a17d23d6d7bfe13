// The rotation animation: the profile turns about the axis step by step in
// perspective and leaves a growing wire mesh of meridians and vertex paths,
// one colour per revolution, until the user stops it and goes back.
#include "animation/rotation.h"

#include <cmath>
#include <string>

#include "core/globals.h"
#include "platform/platform.h"
#include "screen/mouse.h"

ScreenPoint viewProjection(float x, float y, float z) {
    float depth = z + eyeDistance;
    float screenX = projectionScale * x / depth + axisScreenX;
    float screenY = horizonScreenY - projectionScale * (y - eyeHeight) / depth;
    return {screenX, screenY};
}

namespace {

// The angle in radians, (a + 180) degrees, with pi as 3.14159.
float turnAngle(float a) { return (a * 3.14159f + 565.486f) / 180.0f; }

ScreenPoint turnedVertex(float vertexX, float vertexY, float cosTheta, float sinTheta) {
    float x = vertexX * cosTheta;
    float z = vertexX * sinTheta;
    return viewProjection(x, vertexY, z);
}

// Command letters count in either case and as the kana of the same key.
bool isStopAfterRevolutionKey(const std::string& key) {
    return key == "X" || key == "x" || key == "ｻ"_sj;
}

bool isStopNowKey(const std::string& key) { return key == "S" || key == "s" || key == "ﾄ"_sj; }

bool isReturnKey(const std::string& key) { return key == "B" || key == "b" || key == "ｺ"_sj; }

bool isResumeKey(const std::string& key) {
    return key == "Z" || key == "z" || key == "ﾂ"_sj || key == "ｯ"_sj;
}

void clearKeyHelpRows() {
    setTextColor(7);
    const std::string blanks(kTextColumns, ' ');
    for (int row = 23; row <= 25; ++row) {
        moveTextCursor(row, 1);
        printText(blanks);
    }
}

void printLabel(int row, const std::string& label, const std::string& key) {
    setTextColor(7);
    moveTextCursor(row, 1);
    printText(label);
    setTextColor(6);
    printText(key);
}

// Rows 23 to 25 cleared, the two boxes and the labels of the running keys.
void drawRunningKeyHelp() {
    clearKeyHelpRows();
    fillBox(0, 384, 135, 399, 5);
    drawBox(0, 384, 135, 399, 6);
    fillBox(0, 368, 87, 383, 5);
    drawBox(0, 368, 87, 383, 6);
    printLabel(25, "回転終了後中断"_sj, "[X]");
    printLabel(24, "即時中断"_sj, "[S]");
    setTextColor(11);
    moveTextCursor(25, 70);
    printText("左ﾎﾞﾀﾝ＝[X]"_sj);
    moveTextCursor(24, 70);
    printText("右ﾎﾞﾀﾝ＝[S]"_sj);
}

}  // namespace

ScreenPoint rotatedVertex(float vertexX, float vertexY, float a) {
    float theta = turnAngle(a);
    return turnedVertex(vertexX, vertexY, std::cos(theta), std::sin(theta));
}

float storedPosition(float v) { return std::nearbyint(v); }

RotationRun::RotationRun()
    : vertexCount_(pointIndex()),
      previousScreenX_(vertexCount_ + 1, 0),
      previousScreenY_(vertexCount_ + 1, 0),
      stepAngle_(stepAngleTable[rotationStepIndex]) {}

void RotationRun::startRevolution() {
    revolutionCount_ += 1;
    revolutionColor_ = 7 - static_cast<int>(std::fmod(revolutionCount_, 6.0f));
}

bool RotationRun::drawStep(float sweepAngle) {
    float theta = turnAngle(sweepAngle);
    float cosTheta = std::cos(theta);
    float sinTheta = std::sin(theta);
    const int n = vertexCount_;
    ScreenPoint q = turnedVertex(vertexX[1], vertexY[1], cosTheta, sinTheta);
    for (int i = 1; i <= n - 1; ++i) {
        ScreenPoint p = q;
        q = turnedVertex(vertexX[i + 1], vertexY[i + 1], cosTheta, sinTheta);
        if (linkFlag[i] == 1) drawLine(p.x, p.y, q.x, q.y, revolutionColor_);
        if (revolutionCount_ > 1 || sweepAngle > 1)
            drawLine(p.x, p.y, previousScreenX_[i], previousScreenY_[i], revolutionColor_);
        previousScreenX_[i] = storedPosition(p.x);
        previousScreenY_[i] = storedPosition(p.y);
        if (!pollInput()) return false;
    }
    if (sweepAngle > 1)
        drawLine(q.x, q.y, previousScreenX_[n], previousScreenY_[n], revolutionColor_);
    previousScreenX_[n] = storedPosition(q.x);
    previousScreenY_[n] = storedPosition(q.y);
    return true;
}

void RotationRun::play() {
    clearScreen();
    fillBox(0, 0, 639, 399, 1);
    drawRunningKeyHelp();
    stopAfterRevolution_ = 0;
    revolutionCount_ = 0;
    for (;;) {
        startRevolution();
        for (float sweepAngle = 1; sweepAngle <= 361; sweepAngle += stepAngle_) {
            if (!drawStep(sweepAngle)) return;
            presentAnimationStep();
        }
        if (rotationSound != 0) playNote("A");
        if (stopAfterRevolution_ == 1 && !stoppedState()) return;
    }
}

// One look at the keyboard and the mouse while the profile turns. A button
// overrides a typed key, and the right button wins over the left.
bool RotationRun::pollInput() {
    std::string key = readKey();
    MouseState mouse = mouseGetState();
    if (mouse.left != 0) key = "X";
    if (mouse.right != 0) key = "S";
    if (isStopAfterRevolutionKey(key)) stopAfterRevolution_ = 1;
    if (isStopNowKey(key)) return stoppedState();
    return true;
}

// Waits for [B] (end, false) or [Z] (resume, true); the mouse acts where its
// left button is released, on the lower box for B and the upper one for Z.
bool RotationRun::stoppedState() {
    clearKeyHelpRows();
    printLabel(25, "描画画面に戻る"_sj, "[B]");
    printLabel(24, "回転再開"_sj, "[Z]");
    if (rotationSound != 0) playNote("C");
    for (;;) {
        stopAfterRevolution_ = 0;
        mouseShowCursor();
        std::string key;
        MouseState mouse;
        do {
            key = readKey();
            mouse = mouseGetState();
        } while (key.empty() && mouse.left == 0);
        if (mouse.left != 0) {
            do {
                mouse = mouseGetState();
            } while (mouse.left != 0);
            if (mouse.x <= 135 && mouse.y >= 384)
                key = "B";
            else if (mouse.x <= 87 && mouse.y >= 368 && mouse.y <= 383)
                key = "Z";
        }
        mouseHideCursor();
        if (isReturnKey(key)) return false;
        if (isResumeKey(key)) {
            drawRunningKeyHelp();
            return true;
        }
    }
}

void rotationAnimation() {
    if (pointIndex() < 2) return;
    RotationRun run;
    run.play();
}
