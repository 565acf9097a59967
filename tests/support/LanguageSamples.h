// Real sentences in Latin-script languages with the kind they must be given: native text, English text, text
// half in each, and two-word texts. Every English sentence is also checked against each native language.
#pragma once

#include "core/foundation/TextKind.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace vantrop::test {

// Builds one flat table of test rows, each holding a text, the native language tag it is judged
// against and the kind that must come out. The native and mixed rows are written by hand; the
// english rows are made afterwards by pairing a short list of English texts with each tag found in
// those rows. One handwritten row is therefore enough to give a new language the full English set.
// Rows hold plain pointers to string literals, so they can be copied and kept without owning
// anything. A caller loops over the table and compares its own result with the expected kind.
struct LanguageSample {
    // Some tags carry a region (es-ES) and some do not (fr). Different spellings count as
    // different languages here: no, nb-NO and nn each get their own set of English rows. The
    // pointer must refer to zero-terminated characters that outlive the row, which a string
    // literal does.
    const char* nativeTag;
    TextKind expected;
    const char* text;
};

// The table is built afresh on each call and returned by value. Handwritten rows come first in the
// order below, then the english rows, grouped by tag in the order in which the tags first appear.
// With 22 distinct tags and 12 English texts, that second part has 264 rows.
inline std::vector<LanguageSample> languageSamples()
{
    using enum TextKind;
    // Rows of one language stand together for the reader; the code does not depend on it, since
    // tags are collected by value. Either kind of row brings its tag in: nb-NO has a mixed row
    // alone and nn a native row alone, and both still get the English texts.
    std::vector<LanguageSample> samples{
        {"es-ES", native, "Me gustaría reservar una mesa para dos personas esta noche."},
        {"es-ES", native, "¿Dónde está la estación de tren más cercana?"},
        {"es-ES", native, "Ayer fuimos al mercado y compramos fruta fresca."},
        {"es-ES", native, "El perro de mi vecino ladra toda la noche y no puedo dormir."},
        {"es-ES", native, "Tenemos que comprar leche, pan y huevos para el desayuno."},
        {"es-ES", native, "muchas gracias"},
        {"es-ES", native, "buenos días"},
        {"es-ES", native, "hasta luego"},
        {"es-ES", mixed, "Mañana tengo una reunión importante, but I still need to finish the slides."},
        {"es-ES", mixed, "No sé qué pasó, the printer stopped working again."},
        {"es-ES", mixed, "Ya terminé la tarea de matemáticas, now I can finally relax."},
        {"es-ES", mixed, "gracias everyone"},
        {"pt-BR", native, "Eu não consigo encontrar as minhas chaves em lugar nenhum."},
        {"pt-BR", native, "Vamos almoçar juntos amanhã depois da aula?"},
        {"pt-BR", native, "A minha irmã mora em Lisboa há três anos."},
        {"pt-BR", native, "muito obrigado"},
        {"pt-BR", native, "boa noite"},
        {"pt-BR", native, "bom dia"},
        {"pt-BR", mixed, "Eu preciso terminar este relatório, but my laptop keeps crashing."},
        {"pt-BR", mixed, "Não consigo abrir o arquivo, it says the format is not supported."},
        {"fr", native, "Je voudrais un café et un croissant, s'il vous plaît."},
        {"fr", native, "Nous avons visité le musée avec nos enfants dimanche dernier."},
        {"fr", native, "Il fait trop chaud aujourd'hui pour aller courir."},
        {"fr", native, "bonne nuit"},
        {"fr", native, "bonne journée"},
        {"fr", mixed, "Je suis vraiment désolé, I forgot to send you the document yesterday."},
        {"fr", mixed, "On se retrouve devant la gare, I will be there around six."},
        {"de-DE", native, "Ich habe gestern ein neues Fahrrad gekauft."},
        {"de-DE", native, "Kannst du mir bitte das Salz geben?"},
        {"de-DE", native, "Wir fahren im Sommer mit der ganzen Familie ans Meer."},
        {"de-DE", native, "guten Morgen"},
        {"de-DE", native, "vielen Dank"},
        {"de-DE", native, "gute Nacht"},
        {"de-DE", mixed, "Ich komme heute etwas später, because my train is delayed again."},
        {"de-DE", mixed, "Das Essen war wirklich lecker, thank you so much for inviting us."},
        {"it", native, "Stasera andiamo a mangiare la pizza con i nostri amici."},
        {"it", native, "Non riesco a trovare il mio telefono da nessuna parte."},
        {"it", native, "Domani mattina devo andare dal dentista."},
        {"it", native, "buona giornata"},
        {"it", native, "grazie mille"},
        {"it", mixed, "Ho finito il lavoro presto oggi, so we can go to the cinema tonight."},
        {"it", mixed, "Ho comprato una giacca nuova, but it is a little too big for me."},
        {"nl-NL", native, "Ik heb gisteren een nieuwe fiets gekocht in de stad."},
        {"nl-NL", native, "Het regent al de hele dag en ik heb geen paraplu."},
        {"nl-NL", native, "Mijn broer werkt als leraar op een basisschool."},
        {"nl-NL", native, "goedemorgen allemaal"},
        {"nl-NL", mixed, "Ik moet vandaag nog boodschappen doen, but the supermarket closes early."},
        {"nl-NL", mixed, "We gaan morgen naar het strand, if the weather stays nice."},
        {"id", native, "Saya sedang belajar bahasa Inggris setiap hari."},
        {"id", native, "Apakah kamu sudah makan siang hari ini?"},
        {"id", native, "Kami akan pergi ke pantai pada akhir pekan."},
        {"id", native, "terima kasih"},
        {"id", native, "selamat pagi"},
        {"id", mixed, "Saya tidak bisa datang besok, because I have a doctor's appointment."},
        {"id", mixed, "Aku sudah mengirim emailnya tadi pagi, please check your inbox."},
        {"ms-MY", native, "Saya mahu pergi ke pasar pagi esok."},
        {"ms-MY", mixed, "Saya sudah sampai di rumah, let me know when you are free."},
        {"tr", native, "Bugün hava çok güzel, parka gidelim mi?"},
        {"tr", native, "Yarın sabah erkenden işe gitmem gerekiyor."},
        {"tr", native, "Akşam yemeğinde annemin yaptığı dolmayı yedik."},
        {"tr", native, "teşekkür ederim"},
        {"tr", mixed, "Toplantı saat üçte başlıyor, please don't be late this time."},
        {"tr", mixed, "Kitabı okumayı bitirdim, it was much better than the movie."},
        {"pl", native, "Wczoraj wieczorem oglądaliśmy film w kinie."},
        {"pl", native, "Czy możesz mi pomóc z tym zadaniem?"},
        {"pl", native, "Moja siostra studiuje medycynę w Krakowie."},
        {"pl", native, "dzień dobry"},
        {"pl", native, "dobranoc wszystkim"},
        {"pl", mixed, "Nie mam dzisiaj czasu, but we could meet on Saturday morning."},
        {"pl", mixed, "Jutro idę do lekarza, so I cannot come to the meeting."},
        {"sv-SE", native, "Jag har bott här i fem år nu."},
        {"sv-SE", native, "Vi åkte till landet och plockade svamp i skogen."},
        {"sv-SE", mixed, "Vi ses imorgon på kontoret, and don't forget to bring the contract."},
        {"sv-SE", mixed, "Jag hinner inte laga mat idag, so we should get some takeaway instead."},
        {"vi", native, "Hôm nay tôi muốn đi ăn phở với bạn bè."},
        {"vi", native, "Chúng tôi sẽ đi du lịch Đà Nẵng vào tháng sau."},
        {"vi", native, "cảm ơn"},
        {"vi", mixed, "Tôi không hiểu câu này, could you explain it again please?"},
        {"ro", native, "Mâine dimineață plecăm la munte cu mașina."},
        {"ro", native, "Sora mea lucrează la un spital din oraș."},
        {"ro", mixed, "Nu am timp acum, I will call you back in an hour."},
        {"da", native, "Jeg skal på arbejde tidligt i morgen."},
        {"da", native, "Vi skal holde fødselsdag for min mor på lørdag."},
        {"da", mixed, "Vi spiser aftensmad klokken syv, so please come home on time."},
        {"no", native, "Jeg liker å gå på tur i skogen om høsten."},
        {"no", mixed, "Jeg har glemt passordet mitt, can you reset it for me?"},
        {"nb-NO", mixed, "Jeg kommer litt for sent i dag, the bus was cancelled."},
        {"nn", native, "Eg likar å gå på tur i skogen om hausten."},
        {"fi", native, "Huomenna menemme mökille koko perheen kanssa."},
        {"fi", native, "Minun täytyy käydä kaupassa ennen kuin se sulkeutuu."},
        {"fi", mixed, "En ehdi tänään kauppaan, can you buy some milk on the way home?"},
        {"cs", native, "Zítra ráno musím jít k lékaři."},
        {"cs", native, "Včera večer jsme byli v divadle s přáteli."},
        {"cs", mixed, "Dnes nemám čas, but I can help you tomorrow evening."},
        {"hu", native, "Holnap reggel korán kell kelnem a munka miatt."},
        {"hu", native, "A barátaimmal moziba megyünk szombaton este."},
        {"hu", mixed, "Nagyon köszönöm a segítséget, I really appreciate everything you did."},
        {"tl", native, "Kumain ka na ba ng hapunan?"},
        {"tl", native, "Salamat sa tulong mo kahapon."},
        {"tl", mixed, "Pupunta ako sa palengke mamaya, do you need anything from the store?"},
        {"sw", native, "Ninapenda kusoma vitabu jioni baada ya kazi."},
        {"sw", native, "Tutakutana sokoni kesho mchana."},
        {"sw", mixed, "Nitakuja kesho asubuhi, but I will be a little late."},
    };
    // Each text here is paired with every tag and expected to be english, so it must not also be
    // ordinary wording in one of the listed languages. The array is local, but the rows copy its
    // pointers, and the literals behind them live as long as the program. Short texts such as
    // "thank you" stand beside full sentences so that little input is tried as well.
    const char* const englishTexts[] = {
        "I would like to book a table for two people tonight.",
        "Where is the nearest train station?",
        "We went to the market yesterday and bought fresh fruit.",
        "The meeting has been moved to Thursday afternoon.",
        "Could you send me the report before lunch?",
        "good morning",
        "thank you",
        "My brother works as a teacher at a primary school.",
        "It is too hot today to go for a run.",
        "Please remember to lock the door when you leave.",
        "The children played in the garden all afternoon.",
        "See you later",
    };
    // The tags go into a list of their own before any english row is added. Appending to samples
    // while looping over it could move its storage and leave the loop's iterators and the row
    // reference dangling.
    std::vector<std::string_view> tags;
    for (const LanguageSample& row : samples) {
        // The list holds string views, so this compares characters and not addresses, and equal
        // literals count as one tag wherever they are stored. The twelve es-ES rows enter the tag
        // once; without the check they would bring in 144 English rows instead of 12.
        if (std::find(tags.begin(), tags.end(), row.nativeTag) == tags.end())
            tags.push_back(row.nativeTag);
    }
    // The loop walks tags, so samples may grow here. With the tag on the outside, es-ES receives
    // all its English texts before pt-BR receives its first.
    for (const std::string_view tag : tags) {
        // Passing tag.data() as a C string works because each view covers a whole literal, with
        // the zero byte right after its last character. A view of part of a longer string would
        // put the rest of that string into the row's tag.
        for (const char* text : englishTexts)
            samples.push_back({tag.data(), english, text});
    }
    return samples;
}

} // namespace vantrop::test
