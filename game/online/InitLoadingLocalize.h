#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/online/LocalizeInfo.h"

// A boot-scene label, shown before any table is loaded: its texts per language are set in the
// scene, and on its first update it shows the one for the device's language (Korean when the
// system language is Korean, else English). Without a match it keeps its scene text.
class InitLoadingLocalize : public engine::Component {
public:
    std::vector<LocalizeInfo> text;

    // The language the label picks: KOR for a Korean system, else ENG.
    static LanguageType SystemLanguage();

    void Start() override;
};
