#pragma once

#include <QList>
#include <QString>

namespace markora {

// One line of the first-article product accountability: a raw material, a specification or
// a special process the part went through.
struct FirstArticleMaterial final
{
    QString name = {};
    QString specification = {};
    QString code = {};
    QString supplierCode = {};
    QString customerApproval = {};
    QString certificate = {};

    bool isBlank() const;
    bool operator==(const FirstArticleMaterial &) const = default;
};

// One functional test the part passed: its procedure and the acceptance report.
struct FirstArticleTest final
{
    QString procedure = {};
    QString acceptanceReport = {};

    bool isBlank() const;
    bool operator==(const FirstArticleTest &) const = default;
};

// The facts of a project's first-article inspection that no drawing or balloon holds: which
// part was inspected, under which order, and what it was made of. Stored with the project as
// one JSON text; a project that never had them reads back with every field empty.
// Every member has an initialiser, so designated initialisers may leave any of them out.
struct FirstArticle final
{
    enum class Kind { detail, assembly };
    enum class Scope { full, partial };

    QString serialNumber = {};
    QString reportNumber = {};
    QString purchaseOrder = {};
    QString supplierCode = {};
    QString additionalChanges = {};
    QString processReference = {};
    Kind kind = Kind::detail;
    Scope scope = Scope::full;
    // Why only part of the characteristics were inspected, with the baseline part.
    QString partialReason = {};
    QList<FirstArticleMaterial> materials = {};
    QList<FirstArticleTest> tests = {};

    bool isEmpty() const { return *this == FirstArticle {}; }

    // "" for an empty record, so that untouched projects store nothing.
    QString toJson() const;
    // Anything unreadable gives the empty record: damaged facts must not make the project
    // itself unreadable.
    static FirstArticle fromJson(const QString &json);

    bool operator==(const FirstArticle &) const = default;
};

} // namespace markora
