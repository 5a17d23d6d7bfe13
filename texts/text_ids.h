// The ids of the program's texts and the columns each may take on the text
// layer. Adding a text: one row here, then one row in each language's table
// (texts/japanese.cpp, texts/english.cpp).
#pragma once

// X(id, columns); every row ends in a backslash, the blank line after the
// last one ends the list.
// clang-format off
#define ROKURO_TEXT_IDS(X) \
    /* drawing screen */ \
    X(TitleBar, 23) \
    X(SheetLabel, 10) \
    X(AxisLabel, 6) \
    /* the axis: its name, the dialog [L] */ \
    X(AxisLabelNamed, 30) \
    X(AxisNameY, 22) \
    X(AxisNameX, 22) \
    X(AxisNameVertical, 22) \
    X(AxisNameHorizontal, 22) \
    X(AxisUnaryMinus, 2) \
    X(AxisPlus, 3) \
    X(AxisMinus, 3) \
    X(AxisDialogTitle, 24) \
    X(AxisDialogCurrent, 36) \
    X(AxisChoiceY, 28) \
    X(AxisChoiceH, 28) \
    X(AxisChoiceX, 28) \
    X(AxisChoiceK, 28) \
    X(AxisChoiceP, 28) \
    X(AxisNote1, 28) \
    X(AxisNote2, 28) \
    X(AxisNote3, 28) \
    X(AxisNote4, 28) \
    X(AxisNote5, 28) \
    X(AxisPromptH, 20) \
    X(AxisPromptK, 20) \
    X(AxisPromptM, 20) \
    X(AxisPromptB, 20) \
    X(AxisNotNumber, 40) \
    X(AxisPickH, 40) \
    X(AxisPickK, 40) \
    X(AxisPickFirst, 40) \
    X(AxisPickSecond, 40) \
    X(DataNameLabel, 11) \
    X(DataNameNone, 28) \
    X(PointCount, 21) \
    X(PanelTitle, 17) \
    X(ToolboxTitle, 16) \
    X(ButtonHint, 14) \
    X(ButtonSave, 16) \
    X(ButtonAnimation, 16) \
    X(ButtonShading, 16) \
    X(ButtonLoad, 16) \
    X(ButtonAnimationSettings, 16) \
    X(ButtonShadingSettings, 16) \
    X(ButtonQuit, 14) \
    X(ButtonGrid, 14) \
    X(ButtonCut, 15) \
    X(ButtonGridSettings, 14) \
    X(ButtonUncut, 15) \
    X(ButtonDivide, 15) \
    X(ButtonVertical, 13) \
    X(ButtonBack, 15) \
    X(ButtonHorizontal, 13) \
    X(ButtonEraseAll, 14) \
    X(StatusShadingStrong, 18) \
    X(StatusShadingSoft, 18) \
    X(StatusRotationSound, 18) \
    X(StatusRotationSilent, 18) \
    X(StatusGridSpacing, 18) \
    X(StatusGridBound, 18) \
    X(StatusGridFree, 18) \
    X(StatusGridOff, 18) \
    X(HintDrawingTitle, 38) \
    X(HintDrawing1, 38) \
    X(HintDrawing2, 38) \
    X(HintDrawing3, 38) \
    X(HintDrawing4, 38) \
    X(HintDrawing5, 38) \
    X(HintDrawing6, 38) \
    X(HintDrawing7, 38) \
    X(HintDrawing8, 38) \
    X(HintDrawing9, 38) \
    X(HintPanelTitle, 38) \
    X(HintPanel1, 38) \
    X(HintPanel2, 38) \
    X(HintPanel3, 38) \
    /* the message row under the sheet */ \
    X(MessageUndone, 40) \
    X(MessageRedone, 40) \
    X(MessageNothingToUndo, 40) \
    X(MessageNothingToRedo, 40) \
    /* pages */ \
    X(ReturnButton, 14) \
    /* the solid's numbers */ \
    X(SolidSelfCrossing, 36) \
    X(SolidFolded, 40) \
    X(NoCapacityTopOnAxis, 36) \
    X(NoCapacityNoLowEnd, 36) \
    X(NoCapacityCovered, 36) \
    /* file and device errors */ \
    X(ErrorFileNotFound, 78) \
    X(ErrorDiskFull, 78) \
    X(ErrorReadPastEnd, 78) \
    X(ErrorBadFileName, 78) \
    X(ErrorDeviceUnavailable, 78) \
    X(ErrorWriteProtected, 78) \
    X(ErrorDiskNotReady, 78) \
    X(ErrorPathNotFound, 78) \
    X(ErrorTooManyPoints, 78) \
    X(ErrorCountNotWhole, 78) \
    X(ErrorNotNumber, 78) \
    X(ErrorNumberTooLarge, 78) \
    X(ErrorBadAxis, 78) \
    X(ErrorSolidCrossesAxis, 78) \
    X(ErrorSolidWithoutVolume, 78) \
    X(ErrorSolidTooLarge, 78) \
    X(ErrorSolidTooFine, 78) \
    X(ErrorMayBeWritten, 78) \
    X(ErrorFolderReadOnly, 78) \
    X(ErrorTooLargeForPage, 78) \
    X(SaveOtherLinksKeptOld, 78) \
    X(SaveTemporaryLeft, 78) \
    X(ErrorOther, 78) \
    /* page buttons */ \
    X(None, 0) \
    X(AnimationStopAfterTurn, 14) \
    X(AnimationStopNow, 8) \
    X(AnimationResume, 8) \
    X(CutawaySaveHalf, 16) \
    X(CutawayRaise, 6) \
    X(CutawayLower, 6) \
    X(SlicesHalve, 4) \
    X(SlicesDouble, 4) \
    X(SlicesMore, 4) \
    X(SlicesFewer, 4) \
    X(SlicesMethod, 12) \
    X(SlicesSample, 6) \
    X(SlicesAddRow, 14) \
    X(SlicesExport, 15) \
    X(SlicesPrintSettings, 13) \
    X(SlicesWorksheet, 12) \
    X(SlicesTableButton, 4) \
    /* settings dialogs */ \
    X(DialogClose, 17) \
    X(GridTitle, 60) \
    X(GridHeading, 16) \
    X(GridBindingHeading, 40) \
    X(GridBoundLabel, 28) \
    X(GridBoundNote1, 35) \
    X(GridBoundNote2, 35) \
    X(GridBoundNote3, 35) \
    X(GridBoundNote4, 35) \
    X(GridFreeLabel, 28) \
    X(GridFreeNote1, 35) \
    X(GridFreeNote2, 35) \
    X(GridFreeNote3, 35) \
    X(RotationTitle, 60) \
    X(StepAngleHeading, 16) \
    X(RotationSoundHeading, 40) \
    X(RotationSilentLabel, 28) \
    X(RotationSilentNote, 35) \
    X(RotationSoundLabel, 28) \
    X(RotationSoundNote1, 35) \
    X(RotationSoundNote2, 35) \
    X(ShadingTitle, 60) \
    X(ContrastHeading, 40) \
    X(WeakContrastLabel, 28) \
    X(WeakContrastNote1, 39) \
    X(WeakContrastNote2, 39) \
    X(WeakContrastNote3, 39) \
    X(StrongContrastLabel, 28) \
    X(StrongContrastNote1, 39) \
    X(StrongContrastNote2, 39) \
    X(StrongContrastNote3, 39) \
    /* the measurement page ([I]) and rokuro measure */ \
    X(MeasureTitle, 39) \
    X(MeasureScale, 79) \
    X(MeasureNumber, 4) \
    X(MeasurePoints, 4) \
    X(MeasureHeight, 8) \
    X(MeasureRadius, 8) \
    X(MeasureLateral, 8) \
    X(MeasureDiscs, 8) \
    X(MeasureSurface, 8) \
    X(MeasureVolume, 8) \
    X(MeasureFaceted, 12) \
    X(UnitArea, 8) \
    X(UnitVolume, 8) \
    X(UnitLengthFormula, 8) \
    X(UnitAreaFormula, 8) \
    X(UnitVolumeFormula, 8) \
    X(MeasureScaleFormula, 79) \
    X(MeasureExactFormula, 79) \
    X(ExactPiDrawn, 54) \
    X(ExactPiFormula, 40) \
    X(ExactNumber, 36) \
    X(MeasureCrossesAxis, 69) \
    X(MeasureTotal, 5) \
    X(MeasureNoPiece, 79) \
    X(MeasureCrossingLegend, 79) \
    X(MeasureFoldLegend, 79) \
    X(MeasureContactLegend, 79) \
    X(MeasureCrossesLegend, 79) \
    X(MeasureNote1, 80) \
    X(MeasureNote2, 80) \
    X(MeasureNote3, 80) \
    X(MeasureNote4, 80) \
    X(MeasurePaging, 79) \
    X(MeasureRange, 9) \
    /* the approximation page ([N]) and rokuro slices */ \
    X(SlicesTitle, 39) \
    X(SlicesNoValue, 2) \
    X(MethodDiscs, 30) \
    X(MethodShells, 30) \
    X(SlicesDiscsColumn, 8) \
    X(SlicesShellsColumn, 8) \
    X(SlicesErrorColumn, 8) \
    X(SampleLower, 22) \
    X(SampleAxisSide, 22) \
    X(SampleUpper, 22) \
    X(SampleOuterSide, 22) \
    X(SampleInscribed, 22) \
    X(SampleCircumscribed, 22) \
    X(SampleMid, 22) \
    X(RefusalHoleInSlab, 79) \
    X(RefusalDiscsOnly, 79) \
    X(FormulaDiscs, 79) \
    X(FormulaWashers, 79) \
    X(FormulaShells, 79) \
    X(FormulaDiscsAboutX, 40) \
    X(FormulaDiscsAboutYK, 40) \
    X(FormulaDiscsAboutXH, 40) \
    X(FormulaDiscsAboutLine, 40) \
    X(FormulaShellsAboutX, 40) \
    X(FormulaShellsAboutYK, 40) \
    X(FormulaShellsAboutXH, 40) \
    X(FormulaShellsAboutLine, 40) \
    X(FormulaWashersAboutLine, 40) \
    X(FormulaWashersAboutVertical, 40) \
    X(FormulaWashersAboutHorizontal, 40) \
    X(FormulaTubes, 79) \
    X(SlicesStepHeights, 20) \
    X(SlicesStepWidths, 20) \
    X(SlicesSettings, 80) \
    X(SlicesStepH, 28) \
    X(SlicesStepR, 28) \
    X(SlicesSums, 80) \
    X(SlicesPercent, 14) \
    X(SlicesSumsFormula, 80) \
    X(SlicesPappusUnits, 73) \
    X(SlicesPappus, 73) \
    X(SlicesLeftOut, 80) \
    X(SlicesMorePieces, 5) \
    X(SlicesLeftOutNote, 80) \
    X(SlicesNoPiece, 80) \
    X(SlicesStraddleStep, 40) \
    X(SlicesScale, 11) \
    X(SlicesCentroid, 16) \
    /* the cut-away page ([S]) */ \
    X(CutawayTitle, 39) \
    X(CutawayScaleRatio, 38) \
    X(CutawayCapacityNote, 80) \
    X(CutawayFiringNote, 80) \
    X(CutawayNumber, 4) \
    X(CutawayVolume, 9) \
    X(CutawayFiredHeight, 11) \
    X(CutawayFiredDiameter, 13) \
    X(CutawayCapacity, 9) \
    X(CutawayFiredCapacity, 11) \
    X(CutawayMorePieces, 80) \
    X(CutawayShrinkage, 12) \
    /* the formula dialog ([Q]) */ \
    X(FormulaAt, 80) \
    X(FormulaQuoted, 10) \
    X(FormulaEmpty, 30) \
    X(FormulaNoOpening, 40) \
    X(FormulaNoClosing, 40) \
    X(FormulaBadCharacter, 50) \
    X(FormulaTooDeep, 50) \
    X(FormulaNeedOperand, 40) \
    X(FormulaEmptyParens, 40) \
    X(FormulaNeedArgument, 50) \
    X(FormulaNotHere, 60) \
    X(FormulaUnknownName, 60) \
    X(FormulaNeedBefore, 50) \
    X(FormulaTwoPoints, 50) \
    X(FormulaBadNumber, 40) \
    X(FormulaTooLong, 50) \
    X(FormulaUndefinedAt, 80) \
    X(FormulaSqrtNegative, 40) \
    X(FormulaLogNotPositive, 40) \
    X(FormulaDivideByZero, 40) \
    X(FormulaTanNoValue, 40) \
    X(FormulaPowerNoValue, 40) \
    X(FormulaTooLarge, 40) \
    X(FormulaNoValue, 40) \
    X(FormulaItemError, 80) \
    X(FormulaUpperOfTwo, 12) \
    X(FormulaAxisChoices, 60) \
    X(FormulaBoundsOrder, 60) \
    X(FormulaAxisInside, 60) \
    X(FormulaCurvesCross, 80) \
    X(FormulaCurveMeetsAxis, 80) \
    X(FormulaBothSides, 70) \
    X(FormulaScaleRange, 60) \
    X(FormulaScaleTooLarge, 60) \
    X(FormulaNoConvergence, 80) \
    X(FormulaAboutAxis, 20) \
    X(FormulaAboutLine, 30) \
    X(FormulaAnd, 4) \
    X(FormulaTitle, 24) \
    X(FormulaKindLabel, 12) \
    X(FormulaKindCurve, 36) \
    X(FormulaKindBetween, 36) \
    X(FormulaKindOfY, 36) \
    X(FormulaUpperLabel, 12) \
    X(FormulaLowerLabel, 12) \
    X(FormulaFromLabel, 12) \
    X(FormulaToLabel, 12) \
    X(FormulaAxisLabel, 12) \
    X(FormulaScaleLabel, 12) \
    X(FormulaScaleFit, 36) \
    X(FormulaScaleDots, 36) \
    X(FormulaNoLower, 12) \
    X(FormulaMake, 12) \
    X(FormulaHelpWriting, 78) \
    X(FormulaHelpAxis, 78) \
    X(FormulaHelpKeys, 78) \
    X(FormulaAsk, 40) \
    X(FormulaEdited, 40) \
    X(FormulaMadeHint, 40) \
    X(SliceTableTitle, 40) \
    X(SliceTableBack, 16) \
    X(SliceTableSample, 10) \
    X(SliceTableRadii, 18) \
    X(SliceTableHeight, 18) \
    X(SliceTableTerm, 24) \
    X(SliceTableValue, 8) \
    X(SliceTableSum, 8) \
    X(SliceTablePaging, 79) \
    X(SliceTableLast, 79) \
    /* the animation's key help */ \
    X(AnimationLeftButton, 11) \
    X(AnimationRightButton, 11) \
    /* the directory browser */ \
    X(BrowserToDrawing, 10) \
    X(BrowserChangeDrive, 10) \
    X(BrowserParent, 10) \
    X(BrowserTooMany, 80) \
    X(BrowserLongPaths, 80) \
    X(BrowserPrompt, 50) \
    X(BrowserDrivePrompt, 50) \
    /* saving and dividing */ \
    X(SaveNamePrompt, 40) \
    X(SaveCancelHintIndented, 40) \
    X(SaveCancelHint, 40) \
    X(SaveSameNamePrompt, 40) \
    X(DividePrompt, 40) \
    X(RedoInput, 40) \
    X(ExportPointContact, 80) \
    X(SaveFileExists, 40) \
    X(SaveReplacePrompt, 40) \
    X(ExportKeepName, 40) \
    X(ExportWritten, 40) \
    X(ExportSetWritten, 80) \
    X(ExportPlan, 80) \
    X(PrintTooThin, 80) \
    X(PrintRodTooWide, 80) \
    X(PrintWiderThanBed, 80) \
    X(PrintLargestN, 28) \
    X(PrintNoN, 28) \
    X(PrintNothing, 38) \
    X(PrintDiscs, 6) \
    X(PrintShells, 6) \
    X(PrintScale, 12) \
    X(PrintBedSize, 14) \
    X(PrintTitle, 40) \
    X(PrintScaleHeading, 12) \
    X(PrintRightHeading, 38) \
    X(PrintFitOn, 28) \
    X(PrintFitOff, 28) \
    X(PrintBed, 28) \
    X(PrintClearance, 28) \
    X(PrintRod, 28) \
    X(PrintRodSize, 6) \
    X(PrintRodNone, 6) \
    X(PrintSummaryCount, 38) \
    X(PrintSummarySize, 38) \
    X(PrintSummaryBeds, 38) \
    X(PrintSummaryRefused, 38) \
    X(WorksheetWritten, 80) \
    /* the worksheet, printed on paper (its columns only a bound) */ \
    X(WorksheetTitle, 80) \
    X(WorksheetAnswers, 20) \
    X(WorksheetNameLine, 80) \
    X(WorksheetFigureProblem, 240) \
    X(WorksheetFormulaProblem, 240) \
    X(WorksheetVertices, 80) \
    X(WorksheetDiscsTask, 240) \
    X(WorksheetShellsTask, 240) \
    X(WorksheetVolumeTask, 160) \
    X(WorksheetCaptionFigure, 60) \
    X(WorksheetCaptionSolid, 60) \
    X(WorksheetCaptionDiscs, 60) \
    X(WorksheetCaptionShells, 60) \
    X(WorksheetHeadingDiscStep, 40) \
    X(WorksheetHeadingShellStep, 40) \
    X(WorksheetExactLabel, 40) \
    /* the window and the command line */ \
    X(WindowKanaMark, 6) \
    X(PieceCrossesAxis, 60) \
    X(BrowserDirectory, 80) \
    /* the key strip: what a key without a button does (shown before its key on one button) */ \
    X(StripMeasure, 8) \
    X(StripSlices, 8) \
    X(StripAxis, 8) \
    X(StripCutaway, 8) \
    X(StripExport, 8) \
    X(StripFormula, 8) \
    X(StripUndo, 8) \
    X(StripRedo, 8) \
    X(StripHelp, 8) \
    X(StripKeyList, 8) \
    X(StripCloseSettings, 8) \
    X(StripBrowserBack, 8) \
    /* the list of all keys */ \
    X(KeyListTitle, 78) \
    X(KeyListDrawing, 78) \
    X(KeyListDrawing1, 78) \
    X(KeyListDrawing2, 78) \
    X(KeyListDrawing3, 78) \
    X(KeyListDrawing4, 78) \
    X(KeyListDrawing5, 78) \
    X(KeyListDrawing6, 78) \
    X(KeyListDrawing7, 78) \
    X(KeyListSlices, 78) \
    X(KeyListSlices1, 78) \
    X(KeyListSlices2, 78) \
    X(KeyListCutaway, 78) \
    X(KeyListCutaway1, 78) \
    X(KeyListMeasure, 78) \
    X(KeyListMeasure1, 78) \
    X(KeyListWindow, 78)

// clang-format on

enum class TextId {
// Each row of the list becomes one enumerator, numbered from 0 in the order of the rows: TitleBar
// is 0, SheetLabel 1, AxisLabel 2. The width is dropped here and picked up by kTextWidths. None is
// an ordinary row in the middle of the list, so a zero-initialised TextId is TitleBar and not
// None.
#define X(id, width) id,
    // The same list is expanded three times, each time with another meaning of X: here for the
    // names, below for the count and for the widths. That keeps the three in step, and a row added
    // in the middle renumbers the ids behind it together with their widths. X is undefined after
    // each use so that the next definition does not clash with it. A name listed twice fails to
    // compile here, as an enumerator declared twice. Notes inside the list must be block comments,
    // because the backslashes join its rows into one line and a line comment would swallow the
    // rest.
    ROKURO_TEXT_IDS(X)
#undef X
};

// Each row adds "+1" to the leading 0, so a list of three rows would read 0 +1 +1 +1, and the lone
// semicolon behind the list ends the sum. The None row counts as well. As the ids run from 0
// without gaps, each id is below this number, which lets arrays of this size be indexed directly
// by id, as the cache in texts/texts.cpp is.
constexpr int kTextIdCount = 0
#define X(id, width) +1
    ROKURO_TEXT_IDS(X)
#undef X
    ;

// The columns each text may take, by id.
constexpr int kTextWidths[] = {
#define X(id, width) width,
    ROKURO_TEXT_IDS(X)
#undef X
};
