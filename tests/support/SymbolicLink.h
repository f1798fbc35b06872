#pragma once

#include "TempDir.h"

#include <QString>

namespace quillery::test {

// Makes a symbolic link at `linkPath` whose target is `target` exactly as
// given: a relative target counts from the link's folder. False where the
// system makes no such links.
[[nodiscard]] bool makeSymbolicLink(const QString& target, const QString& linkPath);

// The target that the symbolic link at `linkPath` holds, as it holds it;
// empty when `linkPath` is no link.
[[nodiscard]] QString symbolicLinkTarget(const QString& linkPath);

// A folder ("here") whose file `name` is to be a symbolic link to the file of
// that name in a shared folder beside it, the link holding its target as an
// absolute path or, when `relative`, from its own folder
// ("../shared/<name>"). Both folders exist; the link is made by makeLink().
struct LinkedFile {
    LinkedFile(const QString& name, bool relative);

    [[nodiscard]] bool makeLink() const { return makeSymbolicLink(linkText, link); }

    TempDir dir;
    QString here = dir.file(QStringLiteral("here"));
    QString shared = dir.file(QStringLiteral("shared"));
    QString link;
    QString target;
    QString linkText;
};

// The two ways a link can hold its target, for tables of cases.
inline constexpr struct {
    const char* name;
    bool relative;
} LinkKinds[] = {
    {"absolute link", false},
    {"relative link", true},
};

} // namespace quillery::test
