#pragma once
// A text label with light markup: <b>bold</b>, <color=#rrggbb> or <color=#rrggbbaa> or <color=red>,
// <size=n>, each closed by its </tag>. Tags nest. A tag it does not know, or a malformed one, is shown
// as it is; a closing tag without an opening one is shown as it is; tags left open run to the end.
#include "engine/ui/Text.h"

namespace fl {

class RichTextLabel final : public Text {
    FL_OBJECT(RichTextLabel, Text)
protected:
    void Parse() override;
};

// Parses markup into display text and spans (used by RichTextLabel; exposed for tests and tools).
void ParseRichText(std::string_view markup, std::string& display, std::vector<TextSpan>& spans);

}  // namespace fl
