/*
 * Gathers the texts of the header into one vector, through which a check can go over them and
 * compare the two languages. The list is kept by hand: a text added to the header is covered only
 * once its name is entered here.
 */
#include "cli/cli_texts.h"

std::vector<shell::UiText> CliTexts() {
  return {kCliUsage, kBadValue, kNeedFaceName, kNeedPoints, kNeedColor, kNeedAnchor, kNeedPoint,
          kNeedDegrees, kNeedSizePercent, kNeedMarginPercent, kNeedMargin, kNeedOutline, kNeedShadow,
          kNeedTransparency, kNeedJobs, kNeedMemory, kUnknownOption, kNeedsValue, kTakesNoValue, kOneOverlay,
          kAtOrTile, kTwoFolders, kTryHelp, kAngleNotApplied, kSummary, kProgressLine, kTargetMissing,
          kCannotOpenFolder, kNeedFile, kNeedFormat, kNeedQuality, kNeedPattern, kBadPattern, kNeedExisting,
          kNeedMetadata, kNeedShard, kNoShardInEnvironment, kNeedShardCount, kQualityOrLossless,
          kNoQualityFor, kNoLosslessFor, kPresetUnknownKey, kPresetNeedsFlag, kPresetNeedsValue,
          kCannotReadList, kCannotOpenReport, kSummarySkipped};
}
