/*
 * Puts a Hunspell dictionary behind Qt strings by converting words to the dictionary's encoding
 * and suggestions back. Both queries go through encode(), and an empty result from it answers them
 * without asking Hunspell.
 */
#include "HunspellEngine.h"

#include <QFile>

#include <hunspell/hunspell.hxx>

namespace quillery {

namespace {

// Hunspell names its encodings as the .aff file's SET line does
// ("UTF-8", "ISO8859-1"); Qt knows most of them under the same names.
QStringConverter::Encoding encodingNamed(const std::string& name)
{
    const auto encoding = QStringConverter::encodingForName(name.c_str());
    if (encoding)
        return *encoding;
    if (name == "ISO8859-1" || name == "ISO-8859-1")
        return QStringConverter::Latin1;
    return QStringConverter::Utf8;
}

} // namespace

HunspellEngine::HunspellEngine(const DictionaryFiles& files)
    : m_hunspell(std::make_unique<Hunspell>(QFile::encodeName(files.affixes).constData(),
                                            QFile::encodeName(files.words).constData()))
{
    // The encoding is known only once Hunspell has loaded the dictionary, so the converters are
    // set here and not in the initializer list.
    const auto encoding = encodingNamed(m_hunspell->get_dict_encoding());
    m_encoder = QStringEncoder(encoding);
    m_decoder = QStringDecoder(encoding);
}

HunspellEngine::~HunspellEngine() = default;

std::string HunspellEngine::encode(const QString& word)
{
    // encode() returns a proxy that converts on assignment; naming QByteArray makes that happen
    // before hasError() is read.
    const QByteArray bytes = m_encoder.encode(word);
    if (m_encoder.hasError()) {
        // The error would otherwise stay in the encoder and make every later word come back empty.
        m_encoder.resetState();
        return {};
    }
    return bytes.toStdString();
}

bool HunspellEngine::isKnown(const QString& word)
{
    const std::string encoded = encode(word);
    return !encoded.empty() && m_hunspell->spell(encoded);
}

QStringList HunspellEngine::suggestions(const QString& word)
{
    const std::string encoded = encode(word);
    if (encoded.empty())
        return {};
    QStringList result;
    for (const std::string& suggestion : m_hunspell->suggest(encoded)) {
        result.append(
            m_decoder.decode(QByteArrayView(suggestion.data(), qsizetype(suggestion.size()))));
        m_decoder.resetState();
    }
    return result;
}

} // namespace quillery
