// The three settings dialogs: what each shows and which setting each choice
// writes. The frame that runs them is in settings_dialog.cpp.
#include "dialogs/settings_dialog.h"
#include "platform/services/platform.h"
#include "state/globals.h"

namespace {

// The value choice stores the spacing itself, not its index: n = 3 copies gridSpacingTable[3] into
// gridSpacing, so n must stay within the table's 1..12. X writes 1 and M writes 0 here, the
// reverse of the other two dialogs.
const SettingsDialogSpec& gridSettingsSpec() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Both labels are padded to 28 columns, counting a full-width character as two; a
    // changed label needs its padding adjusted to keep them equal.
    static const SettingsDialogSpec spec{
        .title = "グリッドの条件設定"_sj,
        .firstHeading = "グリッドの間隔"_sj,
        .values = gridSpacingTable,
        .valueFormat = ValueFormat::Spacing,
        .cellOutlineLeft = 104,
        .secondHeading = "移動についてグリッドによる束縛の有無"_sj,
        .xLabel = " グリッドの点だけに移動可能 "_sj,
        .xNotes = {{8, "  キーによる移動は"_sj},
                   {9, "ｸﾞﾘｯﾄﾞ間隔ずつなので、速い"_sj},
                   {10, "  ﾏｳｽの左ｸﾘｯｸでは"_sj},
                   {11, "最も近いｸﾞﾘｯﾄﾞの点に移動する"_sj}},
        .mLabel = " 自由に移動可能             "_sj,
        .mNotes = {{14, "  キーによる移動は"_sj},
                   {15, "１ﾄﾞｯﾄずつなので、おそい"_sj},
                   {16, "  マウスできめ細かい絵が描ける"_sj}},
        .notesColumn = 36,
        .applyValue = [](int n) { state::gridSpacing = gridSpacingTable[n]; },
        .applyX = [] { state::gridBinding = 1; },
        .applyM = [] { state::gridBinding = 0; },
    };
    return spec;
}

// Unlike the grid dialog, this stores the index n, so the angle has to be looked up as
// stepAngleTable[rotationStepIndex]. The cast loses nothing for 1..12.
const SettingsDialogSpec& rotationSettingsSpec() {
    static const SettingsDialogSpec spec{
        .title = "回転アニメーションの条件設定"_sj,
        .firstHeading = "回転の刻み角度"_sj,
        .values = stepAngleTable,
        .valueFormat = ValueFormat::Angle,
        .cellOutlineLeft = 103,
        .secondHeading = "回転中の音の有無"_sj,
        .xLabel = " 音を鳴らさない             "_sj,
        .xNotes = {{8, "回転が速くなります"_sj}},
        .mLabel = " １回転毎に音を鳴らす       "_sj,
        .mNotes = {{14, "楽しい雰囲気になります"_sj}, {15, "回転がおそくなります"_sj}},
        .notesColumn = 36,
        .applyValue = [](int n) { state::rotationStepIndex = static_cast<int16_t>(n); },
        .applyX = [] { state::rotationSound = 0; },
        .applyM = [] { state::rotationSound = 1; },
    };
    return spec;
}

// Offers the same angle table as the rotation dialog but writes its own index, so the two step
// angles can differ. The longest notes take 38 columns, and they start at column 32 instead of 36.
const SettingsDialogSpec& shadingSettingsSpec() {
    static const SettingsDialogSpec spec{
        .title = "立体感表示の条件設定"_sj,
        .firstHeading = "回転の刻み角度"_sj,
        .values = stepAngleTable,
        .valueFormat = ValueFormat::Angle,
        .cellOutlineLeft = 103,
        .secondHeading = "コントラストの調整"_sj,
        .xLabel = " 弱いコントラスト           "_sj,
        .xNotes = {{8, "光源を定位置に固定する"_sj},
                   {9, "小さい立体は明暗が付かない場合がある"_sj},
                   {10, "画面全体の中の位置によって明るさを決定"_sj}},
        .mLabel = " 強いコントラスト           "_sj,
        .mNotes = {{14, "図形の位置と大きさに合わせて光源を移動"_sj},
                   {15, "相似形は大小に関わらず、似たような明暗"_sj},
                   {16, "少ない階調数（実使用１４階調）を生かす"_sj}},
        .notesColumn = 32,
        .applyValue = [](int n) { state::shadingStepIndex = static_cast<int16_t>(n); },
        .applyX = [] { state::strongContrast = 0; },
        .applyM = [] { state::strongContrast = 1; },
    };
    return spec;
}

}  // namespace

// These take no arguments because the command table in core/program.cpp holds plain function
// pointers of that form.
void gridSettingsDialog() { runSettingsDialog(gridSettingsSpec()); }
void rotationSettingsDialog() { runSettingsDialog(rotationSettingsSpec()); }
void shadingSettingsDialog() { runSettingsDialog(shadingSettingsSpec()); }
