#pragma once

#include "features/settings/kit/PromptField.h"

namespace vellis {

// The feedback message: plain text, at least six lines high and growing with the text, that
// takes at most 4,000 characters; typing or pasting beyond that keeps only what fits.
class FeedbackMessageField : public PromptField {
    Q_OBJECT
public:
    static constexpr int maximumLength = 4000;
    static constexpr int minimumLines = 6;

    explicit FeedbackMessageField(QWidget* parent = nullptr);

private:
    void keepWithinLimit();

    bool _trimming = false;
    // Where the last change inserted text, and how much.
    int _changedAt = 0;
    int _added = 0;
};

}  // namespace vellis
