// The preview window's settings panel: its fields fill the main window's settings, which a run
// from the main window uses, and a preset saved from the windows loads back into them, in the
// command line's keys.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

#include <cstring>
#include <fstream>

#include "engine/preset_file.h"
#include "preview_fixture.h"
#include "ui/preset_settings.h"
#include "ui/window_settings.h"

namespace {

using SettingsPanelTest = PreviewFixture;

// Fills every field of the panel with a value other than its default.
void FillPanel(SettingsPanel& panel) {
  panel.SizeUnit->setCurrentIndex(1);
  panel.Size->setValue(12.5);
  panel.MarginUnit->setCurrentIndex(1);
  panel.Margin->setValue(3);
  panel.OutlineWidth->setValue(3);
  panel.OutlineColor->setText("102030");
  panel.Shadow->setChecked(true);
  panel.ShadowX->setValue(4);
  panel.ShadowY->setValue(-2);
  panel.ShadowBlur->setValue(5);
  panel.ShadowColor->setText("#A0B0C0");
  panel.Format->setCurrentText("webp");
  panel.Quality->setValue(80);
  panel.Lossless->setChecked(true);
  panel.NamePattern->setText("{stem}-{n}.{ext}");
  panel.Existing->setCurrentIndex(1);
  panel.Metadata->setCurrentIndex(0);
  panel.Recursive->setChecked(true);
}

// The settings a preset carries, as one comparable text.
std::string PresetText(const StampSettings& settings) {
  std::string text;
  for (const PresetEntry& entry : PresetEntriesOf(settings)) text += entry.Name + "=" + entry.Value + "\n";
  return text;
}

TEST_F(SettingsPanelTest, FieldsFillTheSettingsAndARunUsesThem) {
  PreviewWindow& preview = OpenPreview();
  SettingsPanel& panel = *preview.Panel();
  // The defaults are the program's own behaviour.
  const StampSettings defaults;
  EXPECT_EQ(PresetText(dlg_->Settings), PresetText(defaults));
  EXPECT_EQ(panel.Size->value(), 36.0);
  EXPECT_EQ(panel.Margin->value(), 20.0);
  EXPECT_EQ(panel.NamePattern->placeholderText().toStdString(), "{prefix}{name}");

  FillPanel(panel);
  const StampSettings& s = dlg_->Settings;
  EXPECT_EQ(s.SizePercent, 12.5);
  EXPECT_EQ(s.MarginPercent, 3.0);
  EXPECT_EQ(s.OutlineWidth, 3);
  EXPECT_EQ(s.OutlineColor, gdi::RGB(0x10, 0x20, 0x30));
  EXPECT_TRUE(s.Shadow);
  EXPECT_EQ(s.ShadowX, 4);
  EXPECT_EQ(s.ShadowY, -2);
  EXPECT_EQ(s.ShadowBlur, 5);
  EXPECT_EQ(s.ShadowColor, gdi::RGB(0xA0, 0xB0, 0xC0));
  EXPECT_EQ(s.Format, OutputFormat::kWebp);
  EXPECT_EQ(s.Quality, 80);
  EXPECT_TRUE(s.Lossless);
  EXPECT_EQ(s.NamePattern, "{stem}-{n}.{ext}");
  EXPECT_EQ(s.Existing, ExistingOutputs::kSkip);
  EXPECT_EQ(s.Metadata, MetadataChoice::kAll);
  EXPECT_TRUE(s.Recursive);

  // Quality and lossless coding are offered where the format has them.
  struct FormatCase {
    const char* name;
    bool quality, lossless;
  };
  constexpr FormatCase kFormatFields[] = {{"jpeg", true, false}, {"png", false, false}, {"webp", true, true}};
  for (const FormatCase& c : kFormatFields) {
    SCOPED_TRACE(c.name);
    panel.Format->setCurrentText(c.name);
    EXPECT_EQ(panel.Quality->isEnabled(), c.quality);
    EXPECT_EQ(panel.Lossless->isEnabled(), c.lossless);
    EXPECT_EQ(panel.NamePattern->placeholderText().toStdString(), "{prefix}{stem}.{ext}");
  }

  // Points are the font's own size; "default" quality is the encoder's own.
  panel.SizeUnit->setCurrentIndex(0);
  panel.Size->setValue(60);
  panel.Quality->setValue(0);
  gdi::LOGFONT font{};
  gdi::GetObject(s.TextFont, sizeof(font), &font);
  EXPECT_EQ(font.lfHeight, -80);
  EXPECT_EQ(std::string(font.lfFaceName), "隶书");
  EXPECT_EQ(s.SizePercent, 0.0);
  EXPECT_EQ(s.Quality, -1);

  // A font chosen in the font dialog meanwhile is shown, and kept when another field changes.
  font.lfHeight = -20;
  std::strcpy(font.lfFaceName, "黑体");
  dlg_->Settings.TextFont = gdi::CreateFontIndirect(font);
  panel.OutlineWidth->setValue(1);  // before the panel has seen the new font
  gdi::GetObject(s.TextFont, sizeof(font), &font);
  EXPECT_EQ(font.lfHeight, -20);
  EXPECT_EQ(std::string(font.lfFaceName), "黑体");
  preview.Refresh();
  EXPECT_EQ(panel.Size->value(), 15.0);

  // A pattern the engine refuses is not taken, and the panel says why.
  panel.NamePattern->setText("{stem}/{bad}");
  EXPECT_EQ(s.NamePattern, "{stem}-{n}.{ext}");
  EXPECT_FALSE(panel.Problem->isHidden());

  // The main window's run writes what the panel chose: the name, the format, a subfolder.
  panel.NamePattern->setText("{stem}-wm.{ext}");
  std::filesystem::create_directories(source_ + "/day2");
  ASSERT_TRUE(WritePicture(source_ + "/day2/b.png", 64, 48));
  Button(IDC_RUN)->Click();
  for (const char* name : {"a-wm.webp", "day2/b-wm.webp"}) {
    SCOPED_TRACE(name);
    std::ifstream file(target_ + "/" + name, std::ios::binary);
    char header[12] = {};
    ASSERT_TRUE(file.read(header, sizeof header));
    EXPECT_EQ(std::string(header, 4), "RIFF");
    EXPECT_EQ(std::string(header + 8, 4), "WEBP");
  }
  EXPECT_EQ(dlg_->State.StampedCount, 2);
}

TEST_F(SettingsPanelTest, APresetSavedLoadsBackIntoBothWindows) {
  PreviewWindow& preview = OpenPreview();
  FillPanel(*preview.Panel());
  // The main window's own settings, as typed and clicked.
  dlg_->SetDlgItemText(IDC_OVERLAY_TEXT, "© Pictora \"2026\"");
  static_cast<CSliderCtrl*>(Item(IDC_TRANSPARENCY))->SetPos(35);
  Button(IDC_ANCHOR_LAST)->Click();
  dlg_->Settings.TextColor = gdi::RGB(1, 2, 3);
  const std::string path = root_ + "/stamp.toml";
  std::string error;
  ASSERT_TRUE(preview.Panel()->SavePreset(path, &error)) << error;
  StampSettings saved;
  ASSERT_TRUE(ReadWindowSettings(*dlg_, &saved, &error));

  // In the command line's keys and value forms.
  std::vector<PresetEntry> entries;
  ASSERT_TRUE(ReadPresetFile(path, &entries, &error)) << error;
  std::map<std::string, std::string> values;
  for (const PresetEntry& entry : entries) values[entry.Name] = entry.Value;
  EXPECT_EQ(values["text"], "© Pictora \"2026\"");
  EXPECT_EQ(values["size"], "12.5%");
  EXPECT_EQ(values["margin"], "3%");
  EXPECT_EQ(values["outline"], "3:102030");
  EXPECT_EQ(values["shadow"], "4,-2,5:A0B0C0");
  EXPECT_EQ(values["anchor"], "bottom-right");
  EXPECT_EQ(values["transparency"], "35");
  EXPECT_EQ(values["color"], "010203");
  EXPECT_EQ(values["format"], "webp");
  EXPECT_EQ(values["existing"], "skip");
  EXPECT_EQ(values["metadata"], "all");
  EXPECT_EQ(values.count("source"), 0u);

  // A fresh start knows nothing of it until the preset is loaded.
  dlg_->DestroyWindow();
  PreviewWindow& fresh = OpenPreview();
  EXPECT_EQ(PresetText(dlg_->Settings), PresetText(StampSettings()));
  ASSERT_TRUE(fresh.Panel()->LoadPreset(path, &error)) << error;
  StampSettings loaded;
  ASSERT_TRUE(ReadWindowSettings(*dlg_, &loaded, &error));
  EXPECT_EQ(PresetText(loaded), PresetText(saved));
  // The controls show it too, and the panel.
  EXPECT_EQ(dlg_->GetDlgItemText(IDC_OVERLAY_TEXT), "© Pictora \"2026\"");
  EXPECT_TRUE(Checked(IDC_ANCHOR_LAST));
  EXPECT_EQ(dlg_->GetDlgItemText(IDC_TRANSPARENCY_LABEL), "35");
  EXPECT_FALSE(Enabled(IDC_ANGLE));  // the rules hold: only the centre cell turns
  EXPECT_EQ(fresh.Panel()->Size->value(), 12.5);
  EXPECT_EQ(fresh.Panel()->NamePattern->text().toStdString(), "{stem}-{n}.{ext}");
  EXPECT_TRUE(fresh.Panel()->Shadow->isChecked());
}

TEST_F(SettingsPanelTest, APresetThatCannotBeUsedChangesNothing) {
  PreviewWindow& preview = OpenPreview();
  struct BadPreset {
    const char* what;
    const char* content;
    const char* error_names;  // what the reason names
  };
  constexpr BadPreset kBad[] = {
      {"quality out of range", "quality = 300\n", "quality"},
      {"an unknown format", "format = \"psd\"\n", "format"},
      {"a malformed colour", "color = \"12345\"\n", "color"},
      {"a name leaving the folder", "name = \"../{name}\"\n", "name"},
      {"a shadow without offsets", "shadow = \"3\"\n", "shadow"},
      {"not TOML", "text = \n", "stamp.toml"},
  };
  const std::string path = root_ + "/stamp.toml";
  const std::string before = PresetText(dlg_->Settings);
  for (const BadPreset& c : kBad) {
    SCOPED_TRACE(c.what);
    {
      std::ofstream file(path);
      file << "transparency = 5\n" << c.content;
    }
    std::string error;
    EXPECT_FALSE(preview.Panel()->LoadPreset(path, &error));
    EXPECT_NE(error.find(c.error_names), std::string::npos) << error;
    EXPECT_EQ(PresetText(dlg_->Settings), before);
    EXPECT_EQ(static_cast<CSliderCtrl*>(Item(IDC_TRANSPARENCY))->GetPos(), 60);
  }
  // Saving refuses what a run would refuse, and says it as the run would.
  dlg_->SetDlgItemText(IDC_EXACT_X, "12a");
  std::string error;
  EXPECT_FALSE(preview.Panel()->SavePreset(root_ + "/other.toml", &error));
  EXPECT_EQ(error, "请输入一个整数。");
  EXPECT_FALSE(std::filesystem::exists(root_ + "/other.toml"));
}

}  // namespace
