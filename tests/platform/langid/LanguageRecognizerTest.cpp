#include "platform/langid/LanguageRecognizer.h"

#include "core/language/TextKindClassifier.h"
#include "support/LanguageSamples.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <thread>
#include <vector>

using vantrop::platform::LanguageHypothesis;
using vantrop::platform::ngramLanguageRecognizer;

namespace {

double englishShare(const char* text, const char* native)
{
    const QList<LanguageHypothesis> h =
        ngramLanguageRecognizer().hypotheses(QString::fromUtf8(text), {QString::fromLatin1(native), "en"}, 2);
    for (const LanguageHypothesis& one : h) {
        if (one.language == QLatin1String("en"))
            return one.probability;
    }
    ADD_FAILURE() << "no English hypothesis";
    return -1;
}

} // namespace

TEST(LanguageRecognizer, EnglishProbabilityFollowsTheShareOfEnglishWords)
{
    EXPECT_LE(englishShare("¿Puedes ayudarme a mover los muebles este sábado por la mañana?", "es"), 0.15);
    EXPECT_GE(englishShare("Can you help me move the furniture this Saturday morning?", "es"), 0.85);
    const double half = englishShare("¿Puedes ayudarme a mover los muebles? I can pay you on Saturday.", "es");
    EXPECT_GT(half, 0.15);
    EXPECT_LT(half, 0.85);
}

TEST(LanguageRecognizer, NamesAndCodeInPureTextDoNotMakeItMixed)
{
    // Real descriptions carry product names, acronyms and file names of another language; the text stays pure.
    struct Case {
        const char* name;
        const char* native;
        const char* text;
        double englishAtLeast;
        double englishAtMost;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"German with product names", "de",
              "Dieses Paket enthält die Laufzeitbibliotheken von GStreamer für OpenCV und die Dokumentation.", 0, 0.15},
             {"Italian with a capitalised English title", "it",
              "Questo programma è un clone dell'applicazione \"Interface Builder\" scritto per il desktop.", 0, 0.15},
             {"Polish with file names", "pl",
              "Pakiet dostarcza programy diff3, sdiff i cmp oraz bibliotekę libext2fs w wersji statycznej.", 0, 0.15},
             {"Italian with package names", "it",
              "Per usarlo servono anche i pacchetti python-gi-dev, gir-notify-dev e libnotify-bin.", 0, 0.15},
             {"French with a hyphenated word", "fr", "Le drapeau arc-en-ciel flotte sur la mairie.", 0, 0.15},
             {"Spanish with an acronym", "es",
              "El servidor SNMP se instala con la configuración predeterminada del sistema.", 0, 0.15},
             {"Danish with a hyphenated English phrase", "da", "Tibbles er moderne take on-datarammer.", 0, 0.15},
             {"Danish with an English title and a word both share", "da",
              "Partial Order Alignment for flere sekvenssammenligninger", 0, 0.15},
             {"Polish with a quoted English title", "pl",
              "Gra \"Tux, of Math Command\" jest edukacyjną grą zręcznościową z udziałem Tuksa.", 0, 0.15},
             {"English with French names", "fr", "The library was written by Jean-Pierre Lefèvre at the Sorbonne.",
              0.85, 1},
             {"English with a German product", "de", "This package contains the Kaffeemaschine plugin for the editor.",
              0.85, 1},
         }) {
        SCOPED_TRACE(c.name);
        const double english = englishShare(c.text, c.native);
        EXPECT_GE(english, c.englishAtLeast);
        EXPECT_LE(english, c.englishAtMost);
    }
}

TEST(LanguageRecognizer, OneClauseInEachLanguageIsMixed)
{
    // What a person copies most: a clause of each language, one of them as short as three words, too short for a run
    // of its own beside the other's; the short clause may share a function word with English ("for").
    struct Case {
        const char* native;
        const char* text;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"nb", "Takk for sist, it was really nice to see you and the kids again."},
             {"da", "Tak for sidst, it was really nice to see you and the kids again."},
             {"ro", "Mulțumesc pentru ajutor, the new version works much better now."},
             {"de", "Danke für alles, the party last night was really great fun for us."},
             {"fr", "Merci pour tout, the party last night was really great fun for us."},
             {"nl", "Bedankt voor alles, the party last night was really great fun for us."},
             {"cs", "Děkuji za všechno, the party last night was really great fun for us."},
             {"sv", "Tack för hjälpen, the new version works much better than the old one."},
             {"da", "See you soon, vi ses på fredag når du kommer hjem fra arbejde."},
             {"nl", "See you soon, ik bel je morgen nog even over de afspraak op vrijdag."},
             // Typed in haste: no comma or capital between the clauses, too short for a run of each.
             {"da", "tak for hjælpen see you soon"},
             {"da", "see you soon tak for hjælpen i går"},
             {"nl", "bedankt voor de hulp see you later"},
             {"fr", "merci pour ton aide see you later"},
             {"es", "gracias por tu ayuda see you later"},
             {"it", "see you later grazie per il tuo aiuto"},
             {"pt", "muito obrigado pela ajuda see you later"},
             {"sv", "tack för hjälpen see you later"},
             {"pl", "dziękuję za pomoc see you later"},
             // An English clause of content words only, with no function word that the other language lacks.
             {"es", "Muchas gracias por la respuesta rápida, excellent customer service"},
             {"pt", "Muito obrigado pela resposta rápida, excellent customer service"},
             {"it", "Grazie mille per la risposta veloce, excellent customer service"},
             // Danish and Norwegian share many words with English: a technical English clause of names and a few
             // content words carries less evidence against them.
             {"nb", "Åpne filen på nytt for å lagre den, libev supports select"},
             {"nb", "Kalenderen kan ikke åpnes fordi den er låst, Tryton application platform"},
             {"da", "Åbn filen igen for at gemme den, libev supports select"},
             {"nb", "Filen kunne ikke lagres på disken, fast image viewer for Linux"},
             {"nb", "Husk å kjøpe melk på veien hjem - fast image viewer for Linux"},
             // A clause that opens with a capitalised function word after a comma: no name, but the clause's start.
             {"da", "Vi ses i morgen ved stationen, The train leaves"},
             {"nb", "Vi ses i morgen ved stasjonen, The train leaves"},
             {"fr", "Merci beaucoup pour ton aide hier, The new kitchen"},
             {"sv", "Tack så mycket för hjälpen igår, The new kitchen"},
         }) {
        SCOPED_TRACE(c.text);
        const double english = englishShare(c.text, c.native);
        EXPECT_GT(english, 0.15);
        EXPECT_LT(english, 0.85);
    }
}

TEST(LanguageRecognizer, WhatPeopleWriteAroundProductNamesAndEnglishMessages)
{
    // A native question with an English message pasted after it, in title case and with no mark between, or with an
    // English clause left as it was, is mixed, also where the English words are ones the native language shares
    // ("data", "module", "for") and the native part ends in a compound on a name ("MySQL-innstillinger"), where an
    // English title has a word in parentheses or is in title case of words the native language shares, and where the
    // native part is two words of its own list among names and code, and where the English clause is everyday English
    // words that the native list has too ("development files", "process monitoring module"), where the native part is
    // compounds that no list has but whose parts the native list has ("Konfigurations|daten|bank|system",
    // "Rahmen|werk") or one long word of its own list among names with a function word both languages share
    // ("-bibliotek for Okteta"), where a native word only its list has is capitalised after a name or in a native
    // title, and where an English title follows a native sentence that ends in a name ("... under Linux. Virtual
    // Destination Port Filter") or is one long English word with a shared function word among names ("Documentation for
    // libxml2.9-java") or opens with a name the native list has in lower case ("Tagalog language package"); a native
    // sentence that names English products, a title of several capitalised words among them (with a word in
    // parentheses), at its start or end, joins native words to names with a hyphen, or uses words it shares with
    // English ("volume local", "Python" after a dash), stays native, and an English one that does (a native word as a
    // name, a short word of the native list after "for") stays English, also where its names are compounds of words
    // both lists have ("Tool|kits").
    struct Case {
        const char* native;
        const char* text;
        double englishAbove;
        double englishBelow;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"da", "Jeg forstår ikke den her besked Storage Almost Full Manage Your Plan", 0.15, 0.85},
             {"nb", "Denne feilen dukker opp hele tiden Unable To Reach Sync Server", 0.15, 0.85},
             {"de", "Diese Fehlermeldung kommt ständig Unable To Reach Sync Server", 0.15, 0.85},
             {"fi", "Tämä virhe tulee jatkuvasti Unable To Reach Sync Server", 0.15, 0.85},
             {"pt", "Escolha uma pasta primeiro Quick Export Of Selected Photos", 0.15, 0.85},
             {"nb", "Hva mener de med this feature is not available in your region", 0.15, 0.85},
             {"da", "Hvad betyder det her please confirm your email address", 0.15, 0.85},
             {"hu", "Már kétszer újratelepítettem a programot, the menu bar is still missing", 0.15, 0.85},
             {"vi", "Tôi đã thử khởi động lại máy nhiều lần, the keyboard still does not respond", 0.15, 0.85},
             {"it", "Mi è arrivato questo messaggio da PayPal, your account has been limited", 0.15, 0.85},
             {"nb", "Kan noen forklare meg hva dette betyr Test data for server plugin", 0.15, 0.85},
             {"fr", "Quelqu'un sait ce que veut dire Clojure code transformation library", 0.15, 0.85},
             {"nb", "Puppet module for OpenStack Hva betyr egentlig denne meldingen", 0.15, 0.85},
             {"nb", "Backup exporter for MySQL server Endre aktive MySQL-innstillinger", 0.15, 0.85},
             {"da", "Backup exporter for MySQL server Ret aktive MySQL-indstillinger", 0.15, 0.85},
             {"nb", "Live Backup Documentation (epub) Vis meg hvor innstillingene ligger", 0.15, 0.85},
             {"nl", "Cloud Sync Client (preview) Klik hier om de map te openen", 0.15, 0.85},
             {"fr", "Virtual Destination Port Filter Ce programme bloque tout depuis hier", 0.15, 0.85},
             {"de", "Bibliothek GDK-PixBuf - Regressionstests. It crashes on every start.", 0.15, 0.85},
             {"nb", "Jeg finner ikke mappen med kildekoden. development files for libgtk", 0.15, 0.85},
             {"da", "Hvor finder jeg den nyeste version af programmet? development files for kcalendar", 0.15, 0.85},
             {"fr", "Pourquoi ce programme consomme autant de mémoire ? process monitoring module", 0.15, 0.85},
             {"fr", "Cela arrive chaque fois que je démarre la machine remote file access module", 0.15, 0.85},
             {"de", "Qt-6-Werkzeuge - HTML-Dokumentation. The build fails on every machine.", 0.15, 0.85},
             {"de", "PHP-Rahmenwerk - Amazon Notifier Bridge. The update broke my setup again.", 0.15, 0.85},
             {"de", "Konfigurationsdatenbanksystem (GObject-Schnittstelle) file and folder downloader", 0.15, 0.85},
             {"de", "Elementare Kryptografiebibliothek - Python-3-Modul. Tool operations snap to the path", 0.15, 0.85},
             {"nl", "Uitvoerbestandsnamen - Werkbalkhulpje. It crashes on every start.", 0.15, 0.85},
             {"da", "Samplingsprofileringsprogram - Kommunikationsværktøj. It crashes on every start.", 0.15, 0.85},
             {"nb", "Qt-Tilkoblingsbehandler (Konfigurasjonsmappe) command line tools for the server", 0.15, 0.85},
             {"sv", "Högerklicksmenyn - Urklippshistoriken. The window never opens after the update.", 0.15, 0.85},
             {"da", "Iptux er en beskedklient til brug under Linux. Virtual Destination Port Filter", 0.15, 0.85},
             {"da", "Listen over filer indeholder ikke nogen dubletter. Documentation for libxml2.9-java", 0.15, 0.85},
             {"da", "Tagalog language package for Firefox ESR Denne pakke tilbyder stavekontrol.", 0.15, 0.85},
             {"da", "Kastencore-bibliotek for Okteta This library reads tags and other metadata.", 0.15, 0.85},
             {"da", "Xmonad-library for Haskell - dokumentation monitoring agent for gRPC servers", 0.15, 0.85},
             {"da", "Source code indexer for GNU Global Fortolker for Lua .luarc-filer", 0.15, 0.85},
             {"tr", "Posta Listesinden Arama Klasörü Oluştur language files for Italian", 0.15, 0.85},
             {"id", "Folder dan Subfolder Gelintar Semasa This package contains the backend.", 0.15, 0.85},
             {"da", "Jeg bruger Microsoft Visual Studio Code til arbejdet hver dag", -1, 0.15},
             {"de", "Ich habe gestern Microsoft Flight Simulator Deluxe Edition gekauft", -1, 0.15},
             {"pt", "Eu uso o Google Chrome Remote Desktop para acessar o escritório", -1, 0.15},
             {"nl", "Waarom crasht de Personal Finance Tracker Pro steeds", -1, 0.15},
             {"fr", "Automatic Photo Backup Service ne marche plus", -1, 0.15},
             {"de", "Remote Desktop Connection Manager startet bei mir nicht mehr richtig", -1, 0.15},
             {"pt", "Ainda não consegui abrir o Secure File Transfer Client", -1, 0.15},
             {"tr", "Dün akşam Netflix hesabımın şifresini değiştirdim ama giremiyorum.", -1, 0.15},
             {"nb", "Jeg bruker Nyquist-effekter og MySQL-innstillinger hver dag", -1, 0.15},
             {"it", "Uso un window manager a finestre affiancate sul portatile", -1, 0.15},
             {"nb", "Jeg bruker Visual Studio Code (Insiders) hver dag på jobben", -1, 0.15},
             {"fr", "Le programme Remote Network Port Scanner ne laisse plus rien passer", -1, 0.15},
             {"fr", "Le module de gestion du volume local ne démarre plus depuis hier", -1, 0.15},
             {"fr", "La bibliothèque de gestion du volume local – Python 3", -1, 0.15},
             {"nb", "Serveren starter ikke fordi modulen mangler noen filer", -1, 0.15},
             {"de", "Can you send me the link to the Zoom meeting? I cannot find it anymore.", 0.85, 2},
             {"de", "Download the Bibliothek app from the store and sign in.", 0.85, 2},
             {"de", "Restclient Toolkits - Chipsets. It crashes on every start.", 0.85, 2},
             {"da", "It is a system independent dlopen wrapper for GNU libtool.", 0.85, 2},
             {"da", "high speed arbitrary size integer math for perl", 0.85, 2},
         }) {
        SCOPED_TRACE(c.text);
        const double english = englishShare(c.text, c.native);
        EXPECT_GT(english, c.englishAbove);
        EXPECT_LT(english, c.englishBelow);
    }
}

TEST(LanguageRecognizer, AnEnglishTitleBesideANativeSentenceIsMixed)
{
    // Short texts that join a native sentence to an English title (a window's caption, a product's one-line summary):
    // a title of its own before a sentence that opens with a capital, or after a sentence, is English; one that the
    // sentence names (after a function word, followed by the sentence's lower-case words, cut at an acronym inside it,
    // or three words after a sentence with no mark between), stays a name in native text.
    struct Case {
        const char* native;
        const char* text;
        bool mixed;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"nb", "Senk dette verktøyet til bunnen Virtual Destination Port Filter", true},
             {"fr", "Je ne trouve nulle part le bouton Export Selected Photos Album", true},
             {"da", "Hvorfor kommer denne besked hver morgen? Backup Failed Last Night", true},
             {"da", "Storage Almost Full Denne besked kommer frem hver eneste dag", true},
             {"de", "Diese Meldung kommt bei jedem Start. Sync Service Temporarily Unavailable", true},
             {"it", "Moonshot Federated Authentication - simboli di debug", false},
             {"da", "MinIO Admin Golang Client SDK tilbyder API'er til at håndtere MinIO-tjenester.", false},
             {"da", "Denne pakke tilbyder et modul, der understøtter Python Language Server", false},
             {"pt", "Ainda não consegui abrir o Secure File Transfer Client", false},
             {"fr", "Automatic Photo Backup Service ne marche plus depuis hier", false},
         }) {
        SCOPED_TRACE(c.text);
        const double english = englishShare(c.text, c.native);
        if (c.mixed) {
            EXPECT_GT(english, 0.15);
            EXPECT_LT(english, 0.85);
        } else
            EXPECT_LE(english, 0.15);
    }
}

TEST(LanguageRecognizer, ShortTextsOfEitherLanguage)
{
    // Short English texts whose letters look French or Italian or whose words are common words of the other language
    // too, short native phrases (native, or at least not English), and phrases of words of either language (mixed:
    // neither near 0 nor near 1), such as a native function word with English terms.
    struct Case {
        const char* native;
        const char* text;
        double englishAtLeast;
        double englishAtMost;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"fr", "Parses command line arguments.", 0.85, 1},
             {"it", "development files for the parser", 0.85, 1},
             {"fr", "merci beaucoup", 0, 0.15},
             {"it", "the file is open", 0.85, 1},
             {"fr", "it is in the box", 0.85, 1},
             {"it", "che fornisce", 0, 0.15},
             {"de", "für Python", 0, 0.85},
             {"de", "vielen Dank", 0, 0.15},
             {"cs", "kompilátor debugger", 0.15, 0.85},
             {"it", "il linker", 0.15, 0.85},
             {"it", "plugin per Python", 0.15, 0.85},
             {"it", "di widget", 0.15, 0.85},
         }) {
        SCOPED_TRACE(c.text);
        const double english = englishShare(c.text, c.native);
        EXPECT_GE(english, c.englishAtLeast);
        EXPECT_LE(english, c.englishAtMost);
    }
}

TEST(LanguageRecognizer, TwoSentencesOfSimilarLengthGiveTheMiddle)
{
    struct Case {
        const char* native;
        const char* text;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"fr", "Nous avons visité le musée avec nos enfants. We had lunch in the park afterwards."},
             {"de", "The train was late again this morning. Ich habe deshalb den Anfang verpasst."},
             {"pt", "A reunião foi adiada para a próxima semana. Please update the calendar for everyone."},
             {"fi", "Huomenna menemme mökille koko perheen kanssa. We will be back on Sunday evening."},
         }) {
        SCOPED_TRACE(c.text);
        const double english = englishShare(c.text, c.native);
        EXPECT_GT(english, 0.3);
        EXPECT_LT(english, 0.7);
    }
}

TEST(LanguageRecognizer, OpenSetTopLanguageOfRealSentences)
{
    // Every language the recogniser knows, none preferred: the native sentences of the sample table.
    const QStringList all = {"en", "es", "pt", "fr", "de", "it", "nl", "id", "vi", "tr",
                             "pl", "sv", "da", "nb", "fi", "cs", "ro", "hu", "tl", "sw"};
    for (const vantrop::test::LanguageSample& s : vantrop::test::languageSamples()) {
        const QString text = QString::fromUtf8(s.text);
        if (s.expected == vantrop::TextKind::mixed || text.count(u' ') < 3)
            continue;
        const QString tag = QString::fromLatin1(s.nativeTag).left(2).toLower();
        const QString expected = s.expected == vantrop::TextKind::english
                                     ? QStringLiteral("en")
                                     : vantrop::TextKindClassifier::recognizerCode(tag);
        const QList<LanguageHypothesis> h = ngramLanguageRecognizer().hypotheses(text, all, 1);
        ASSERT_EQ(h.size(), 1) << s.text;
        EXPECT_EQ(h[0].language, expected) << s.text;
    }
}

TEST(LanguageRecognizer, KnowsEveryLanguageItIsAskedFor)
{
    // The codes the text classifier asks for, after its mapping ("ms" -> "id", "no"/"nn" -> "nb").
    for (const char* code : {"es", "pt", "fr", "de", "it", "nl", "id", "vi", "tr", "pl", "sv", "da", "nb", "fi", "cs",
                             "ro", "hu", "tl", "sw"}) {
        SCOPED_TRACE(code);
        const QList<LanguageHypothesis> h =
            ngramLanguageRecognizer().hypotheses(QStringLiteral("hello world"), {QString::fromLatin1(code), "en"}, 2);
        ASSERT_EQ(h.size(), 2);
        EXPECT_NEAR(h[0].probability + h[1].probability, 1.0, 1e-9);
        EXPECT_GE(h[0].probability, h[1].probability);
    }
}

TEST(LanguageRecognizer, AnswersOnlyWithinTheConstraints)
{
    const auto& r = ngramLanguageRecognizer();
    const QString german = QStringLiteral("Wir fahren im Sommer mit der ganzen Familie ans Meer.");

    const QList<LanguageHypothesis> three = r.hypotheses(german, {"fr", "de", "en"}, 3);
    ASSERT_EQ(three.size(), 3);
    EXPECT_EQ(three[0].language, "de");
    EXPECT_GT(three[0].probability, 0.9);

    const QList<LanguageHypothesis> capped = r.hypotheses(german, {"fr", "de", "en"}, 1);
    ASSERT_EQ(capped.size(), 1);
    EXPECT_EQ(capped[0], three[0]);

    // Unknown codes are ignored, repeated ones count once; letter case of codes does not matter.
    const QList<LanguageHypothesis> one = r.hypotheses(german, {"xx", "FR", "fr"}, 2);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0], (LanguageHypothesis{"fr", 1.0}));

    EXPECT_TRUE(r.hypotheses(german, {"xx", "zz"}, 2).isEmpty());
    EXPECT_TRUE(r.hypotheses(german, {}, 2).isEmpty());
    EXPECT_TRUE(r.hypotheses(german, {"de", "en"}, 0).isEmpty());
}

TEST(LanguageRecognizer, TextWithoutLettersHasNoHypotheses)
{
    for (const char* text : {"", "   ", "12:45 -- 3.5%", "?!"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(ngramLanguageRecognizer().hypotheses(QString::fromUtf8(text), {"es", "en"}, 2).isEmpty());
    }
}

TEST(LanguageRecognizer, CaseAndCompositionDoNotChangeTheAnswer)
{
    const auto& r = ngramLanguageRecognizer();
    const QString composed = QString::fromUtf8("Mañana vamos a la playa con mis amigos, if it doesn't rain.");
    const QList<LanguageHypothesis> base = r.hypotheses(composed, {"es", "en"}, 2);
    EXPECT_EQ(r.hypotheses(composed.toUpper(), {"es", "en"}, 2), base);
    EXPECT_EQ(r.hypotheses(composed.normalized(QString::NormalizationForm_D), {"es", "en"}, 2), base);
}

TEST(LanguageRecognizer, SameAnswersFromManyThreadsForManyPairsOfLanguages)
{
    // Each pair of constraints has its own cut-down table, built on first use, shared between threads and dropped
    // when more pairs come: 36 pairs, more than are kept, each in both orders, each thread in its own order.
    const QStringList codes = {"en", "es", "pt", "fr", "de", "it", "nl", "pl", "sv"};
    const QString text = QString::fromUtf8("Wir treffen uns morgen früh, and we will take the first train.");
    std::vector<QStringList> pairs;
    for (const QString& a : codes) {
        for (const QString& b : codes) {
            if (a != b)
                pairs.push_back({a, b});
        }
    }
    std::vector<QList<LanguageHypothesis>> expected;
    for (const QStringList& pair : pairs)
        expected.push_back(ngramLanguageRecognizer().hypotheses(text, pair, 2));
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < wrong.size(); ++t) {
        threads.emplace_back([&, t] {
            for (size_t i = 0; i < pairs.size(); ++i) {
                const size_t steps[] = {5, 7, 11, 13}; // coprime with the 72 pairs: every pair once
                const size_t at = (i * steps[t]) % pairs.size();
                if (ngramLanguageRecognizer().hypotheses(text, pairs[at], 2) != expected[at])
                    ++wrong[t];
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (const int w : wrong)
        EXPECT_EQ(w, 0);
}

TEST(LanguageRecognizer, SameAnswerFromManyThreads)
{
    const QString text = QString::fromUtf8("Ich komme heute etwas später, because my train is delayed again.");
    const QList<LanguageHypothesis> expected = ngramLanguageRecognizer().hypotheses(text, {"de", "en"}, 2);
    std::vector<QList<LanguageHypothesis>> got(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&, i] { got[i] = ngramLanguageRecognizer().hypotheses(text, {"de", "en"}, 2); });
    for (std::thread& t : threads)
        t.join();
    for (const auto& one : got)
        EXPECT_EQ(one, expected);
}

TEST(LanguageRecognizer, ManyConstraintsAnswerForEachSetAndThread)
{
    // Among many languages the recogniser scores the likely few in full and keeps recent words' n-gram evidence per
    // thread: sets of constraints that share words must not see each other's, every language asked for is answered
    // (those left out with nothing), and threads agree with a thread that met each set afresh.
    const QStringList all = {"en", "es", "pt", "fr", "de", "it", "nl", "id", "vi", "tr",
                             "pl", "sv", "da", "nb", "fi", "cs", "ro", "hu", "tl", "sw"};
    const std::vector<QStringList> sets = {all,
                                           {"es", "pt", "it", "fr", "ro"},
                                           {"da", "nb", "sv", "de", "nl", "en"},
                                           {"pt", "es", "en", "id", "tl", "sw", "fi"}};
    const std::vector<QString> texts = {
        QString::fromUtf8("Vi ses i morgon vid stationen, så kan vi ta tåget tillsammans in till staden."),
        QString::fromUtf8("O comboio parte amanhã de manhã e chegamos à cidade antes do almoço."),
        QString::fromUtf8("El tren sale mañana por la mañana y llegamos a la ciudad antes de comer."),
        QString::fromUtf8("We will take the early train tomorrow and arrive before lunch."),
    };
    const auto answers = [&] {
        std::vector<QList<LanguageHypothesis>> out;
        for (const QStringList& set : sets) {
            for (const QString& text : texts)
                out.push_back(ngramLanguageRecognizer().hypotheses(text, set, int(set.size())));
        }
        return out;
    };
    std::vector<QList<LanguageHypothesis>> fresh; // each set alone in a thread of its own, in turn
    for (const QStringList& set : sets) {
        std::thread([&] {
            for (const QString& text : texts)
                fresh.push_back(ngramLanguageRecognizer().hypotheses(text, set, int(set.size())));
        }).join();
    }
    for (size_t i = 0; i < fresh.size(); ++i) {
        const QStringList& set = sets[i / texts.size()];
        SCOPED_TRACE(texts[i % texts.size()].toStdString() + " among " + set.join(u',').toStdString());
        ASSERT_EQ(fresh[i].size(), set.size());
        double sum = 0;
        for (const LanguageHypothesis& h : fresh[i]) {
            EXPECT_TRUE(set.contains(h.language));
            sum += h.probability;
        }
        EXPECT_NEAR(sum, 1.0, 1e-9);
    }
    std::vector<std::vector<QList<LanguageHypothesis>>> got(4);
    std::vector<std::thread> threads;
    for (auto& one : got)
        threads.emplace_back([&] { one = answers(); });
    for (std::thread& t : threads)
        t.join();
    for (const auto& one : got)
        EXPECT_EQ(one, fresh);
    EXPECT_EQ(fresh[0].front().language, "sv");
    EXPECT_EQ(fresh[1].front().language, "pt");
    EXPECT_EQ(fresh[2].front().language, "es");
    EXPECT_EQ(fresh[3].front().language, "en");
}

TEST(LanguageRecognizer, FixedAnswers)
{
    // Answers recorded from the recogniser as it stands: a change to how it is built, cached or stored must leave
    // them as they are. A long text (past the scratch each thread keeps) comes between shorter ones.
    QString longText;
    for (int i = 0; i < 400; ++i)
        longText +=
            QString::fromUtf8(i % 3 ? "Der Zug fährt morgen früh um acht Uhr ab. " : "The train leaves at eight. ");
    const QStringList all = {"en", "es", "pt", "fr", "de", "it", "nl", "id", "vi", "tr",
                             "pl", "sv", "da", "nb", "fi", "cs", "ro", "hu", "tl", "sw"};
    struct Case {
        const char* name;
        QString text;
        QStringList constraints;
        const char* top;
        double probability; // of the top language
    };
    for (const Case& c : std::initializer_list<Case>{
             {"pure Spanish",
              QString::fromUtf8("¿Puedes ayudarme a mover los muebles este sábado por la mañana?"),
              {"es", "en"},
              "es",
              1},
             {"half Spanish",
              QString::fromUtf8("¿Puedes ayudarme a mover los muebles? I can pay you on Saturday."),
              {"es", "en"},
              "es",
              0.6351048996},
             {"German clause then English",
              QString::fromUtf8("Ich komme heute etwas später, because my train is delayed."),
              {"de", "en"},
              "de",
              0.5143753654},
             {"short Dutch", QString::fromUtf8("Tot morgen!"), {"nl", "en"}, "nl", 1},
             {"names in French",
              QString::fromUtf8("Je vais voir Peter Smith à London demain matin."),
              {"fr", "en"},
              "fr",
              1},
             {"long mixed text", longText, {"de", "en"}, "de", 0.8385524007},
             {"Finnish in the open set",
              QString::fromUtf8("Huomenna lähdemme aikaisin aamulla mökille järven rannalle."), all, "fi", 1},
             {"Polish in the open set",
              QString::fromUtf8("Jutro rano pojedziemy pociągiem do Krakowa na cały tydzień."), all, "pl", 1},
             {"three languages",
              QString::fromUtf8("Obrigado pela ajuda com a mudança de casa."),
              {"pt", "es", "it"},
              "pt",
              1},
         }) {
        SCOPED_TRACE(c.name);
        const QList<LanguageHypothesis> h = ngramLanguageRecognizer().hypotheses(c.text, c.constraints, 3);
        ASSERT_FALSE(h.isEmpty());
        EXPECT_EQ(h.front().language, QString::fromLatin1(c.top));
        EXPECT_NEAR(h.front().probability, c.probability, 1e-9);
    }
}
