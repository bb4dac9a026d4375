#pragma once
#include <string>

#include "engine/core/Object.h"
#include "engine/ui/Text.h"

// The localized word CODE in the player's language ("no data" when the table has none).
std::string LanguageWord(int code);
// Writes the localized word CODE into TEXT with its font size; "no data", at the size TEXT has,
// when the table has no such word.
void SetLanguageText(const engine::Ref<engine::ui::Text>& text, int code);
// Header helpers shared by the popups that cover the lobby: the gold counter and the grade widget.
void ShowHeaderGold(bool show);
void ShowHeaderGrade(bool show);
void RefreshHeaderGold(int addAmount);
