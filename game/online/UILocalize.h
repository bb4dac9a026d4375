#pragma once
#include "engine/core/Component.h"
#include "game/data/TableTypes.h"

// A static label whose text comes from the language table: it registers with the
// LocalizeManager when created, fills itself in on its first update with the profile's
// language, and is refilled whenever the player switches the language.
class UILocalize : public engine::Component {
public:
    int WordCode = 0;

    // Sets the label's text and font size from the table's entry for LANGUAGE; a text id
    // missing from the table leaves the label as it is.
    void SetLanguage(LanguageType language);

    void Awake() override;
    void Start() override;
};
