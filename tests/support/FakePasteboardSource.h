// A pasteboard in memory that counts what it was asked, so tests can check that content is not read.
//
//     test::FakePasteboardSource board;
//     board.typeList = {"text/plain", "org.nspasteboard.ConcealedType"};
//     board.text = "secret";
//     ClipboardCapture::read(board, nullptr, false);   // sensitive; board.stringReads == 0
#pragma once

#include "capture/PasteboardSource.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace vantrop::test {

class FakePasteboardSource final : public PasteboardSource {
public:
    QStringList typeList{QStringLiteral("text/plain")};
    std::optional<QString> text;
    std::optional<QString> url;
    QHash<QString, QByteArray> typeData; // bytes of the types data() answers for
    int typeReads = 0, stringReads = 0, urlReads = 0;
    QStringList dataReads; // the types data() was asked for, in order

    QStringList types() override
    {
        ++typeReads;
        return typeList;
    }
    std::optional<QString> string() override
    {
        ++stringReads;
        return text;
    }
    std::optional<QString> sourceURL() override
    {
        ++urlReads;
        return url;
    }
    std::optional<QByteArray> data(const QString& type) override
    {
        dataReads.append(type);
        if (const auto it = typeData.constFind(type); it != typeData.cend()) {
            return *it;
        }
        return std::nullopt;
    }
};

} // namespace vantrop::test
