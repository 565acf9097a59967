// The page's interface texts by interface language (one table per language in ./locales); English is complete, and
// a language without a table, or a key a table lacks, falls back to English.

import en from "./locales/en.js";
import es from "./locales/es.js";
import id from "./locales/id.js";
import ja from "./locales/ja.js";
import ko from "./locales/ko.js";
import ms from "./locales/ms.js";
import ptBR from "./locales/pt-BR.js";
import vi from "./locales/vi.js";
import zhCN from "./locales/zh-CN.js";
import zhTW from "./locales/zh-TW.js";

// By the interface language's canonical tag, exactly as the bridge passes it (the language the application's texts
// are in now, never "auto").
const tables = {
    "en": en,
    "zh-CN": zhCN,
    "zh-TW": zhTW,
    "ja": ja,
    "es": es,
    "pt-BR": ptBR,
    "ms": ms,
    "id": id,
    "ko": ko,
    "vi": vi,
};

let table = en;
let language = "en";

// The pseudo-locale: each English text accented, bracketed and lengthened, so untranslated or clipped texts show.
const pseudoTag = "qps";
const pseudoLetters = { a: "á", e: "é", i: "î", o: "ö", u: "ü", c: "ç", n: "ñ", s: "š", t: "ţ", g: "ĝ",
    A: "Á", E: "É", I: "Î", O: "Ö", U: "Ü", C: "Ç", N: "Ñ", S: "Š", T: "Ţ", G: "Ĝ" };

export function pseudoLocalize(text) {
    let count = 0;
    const parts = text.split(/(\{\w+\})/);
    const body = parts.map((part, index) => {
        if (index % 2 === 1)
            return part;
        count += part.length;
        return part.replace(/[aeioucnstgAEIOUCNSTG]/g, (letter) => pseudoLetters[letter]);
    });
    return "［" + body.join("") + "·".repeat(Math.max(1, Math.ceil(0.4 * count))) + "］";
}

// Picks the table of an interface language by its exact canonical tag ("ja", "pt-BR"; "qps" is the pseudo-locale);
// any other tag gets English.
export function setLanguage(tag) {
    language = typeof tag === "string" && (Object.hasOwn(tables, tag) || tag === pseudoTag) ? tag : "en";
    table = tables[language] ?? en;
}

// The language of the texts shown (the document's lang).
export function currentLanguage() {
    return language === pseudoTag ? "en" : language;
}

// The text of a key with its {placeholders} filled in; a text the table lacks (or has empty) is the English one.
export function t(key, values = {}) {
    let text = table[key] || en[key];
    if (text === undefined)
        return key;
    if (language === pseudoTag)
        text = pseudoLocalize(text);
    return text.replace(/\{(\w+)\}/g, (whole, name) => (name in values ? String(values[name]) : whole));
}
