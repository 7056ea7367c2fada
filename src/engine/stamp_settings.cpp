/*
 * Creates the default text font at 360 tenths of a point.
 */
#include "engine/stamp_settings.h"

StampSettings::StampSettings() : TextFont(gdi::CreatePointFont(360, "隶书")) {}
