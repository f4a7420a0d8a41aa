#pragma once

#include <QString>

// The class names the lexers give their nodes; the code colour table is keyed by them.
namespace vellis::hlclass {

inline const QString comment = QStringLiteral("comment");
inline const QString keyword = QStringLiteral("keyword");
inline const QString builtIn = QStringLiteral("built_in");
inline const QString literal = QStringLiteral("literal");
inline const QString type = QStringLiteral("type");
inline const QString string = QStringLiteral("string");
inline const QString number = QStringLiteral("number");
inline const QString symbol = QStringLiteral("symbol");
inline const QString variable = QStringLiteral("variable");
inline const QString meta = QStringLiteral("meta");
inline const QString title = QStringLiteral("title");
inline const QString function = QStringLiteral("function");
inline const QString classDefinition = QStringLiteral("class");
inline const QString attr = QStringLiteral("attr");
inline const QString attribute = QStringLiteral("attribute");
inline const QString bullet = QStringLiteral("bullet");
inline const QString tag = QStringLiteral("tag");
inline const QString name = QStringLiteral("name");
inline const QString selectorTag = QStringLiteral("selector-tag");
inline const QString selectorClass = QStringLiteral("selector-class");
inline const QString selectorId = QStringLiteral("selector-id");
inline const QString selectorPseudo = QStringLiteral("selector-pseudo");
inline const QString selectorAttr = QStringLiteral("selector-attr");

}  // namespace vellis::hlclass
