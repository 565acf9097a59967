// The explanation page: takes the application's events, asks the bridge for what it shows and draws it.
import { openBridge } from "./bridge.js";
import { setLanguage } from "./texts.js";
import { clearFields, render } from "./view.js";

const defaultSettings = Object.freeze({
    translateMode: "click",
    explainDetailLevel: "medium",
    visibleDimensions: ["meaning", "etymology"],
    usageMode: "learning",
    uiLanguage: "en",
    nativeLanguage: "",
});

// Settings from a "load" or "settings" event, in the short form (four keys) or the full one (seven): what is
// missing or of the wrong kind keeps its default.
export function readSettings(value) {
    const given = value && typeof value === "object" && !Array.isArray(value) ? value : {};
    const text = (name) => (typeof given[name] === "string" ? given[name] : defaultSettings[name]);
    const dimensions = Array.isArray(given.visibleDimensions)
        ? given.visibleDimensions.filter((d) => typeof d === "string")
        : defaultSettings.visibleDimensions;
    return {
        translateMode: text("translateMode"),
        explainDetailLevel: text("explainDetailLevel"),
        visibleDimensions: dimensions,
        usageMode: text("usageMode"),
        uiLanguage: text("uiLanguage") || "en",
        nativeLanguage: text("nativeLanguage"),
    };
}

const wordPattern = /[\p{L}\p{M}\p{N}][\p{L}\p{M}\p{N}'’-]*/gu;

function wordCount(text) {
    return (text.match(wordPattern) || []).length;
}

function guessType(text) {
    const n = wordCount(text);
    return n <= 1 ? "word" : n <= 4 ? "phrase" : "sentence";
}

function isObject(value) {
    return value !== null && typeof value === "object" && !Array.isArray(value);
}

function newActionId() {
    return window.crypto && typeof window.crypto.randomUUID === "function"
        ? window.crypto.randomUUID()
        : `page-${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 10)}`;
}

// The follow-up thread a load carries: an array of messages, or an object holding one under "thread".
function readThread(value) {
    const list = Array.isArray(value) ? value : isObject(value) && Array.isArray(value.thread) ? value.thread : [];
    return list
        .filter((m) => isObject(m) && typeof m.role === "string")
        .map((m) => ({ role: m.role, content: typeof m.content === "string" ? m.content : String(m.text ?? "") }));
}

const state = {
    settings: readSettings(null),
    dark: false,
    load: null,
    needLogin: null,
    toast: null,
};

let bridge = null;
let generation = 0;
let toastTimer = 0;

function freshEntry(load) {
    const sentence = load.sentence;
    const words = [];
    const seen = new Set();
    for (const match of sentence.matchAll(wordPattern)) {
        const key = match[0].toLowerCase();
        words.push({ text: match[0], key, at: match.index, first: !seen.has(key) });
        seen.add(key);
    }
    return {
        term: sentence,
        context: load.context || sentence,
        termType: guessType(sentence),
        words,
        known: new Map(),
        marked: new Map(),
        translation: { status: "loading" },
        entry: null,
        explain: { status: "idle" },
        save: null,
        categories: null,
        picker: null,
        flush: null,
        listen: null,
        related: new Map(),
        distill: null,
        followup: { thread: readThread(load.followup), status: "idle", pending: null },
        grammar: isObject(load.grammar) ? freshGrammar(load.grammar) : null,
    };
}

function freshGrammar(record) {
    const items = Array.isArray(record.items) ? record.items.filter(isObject) : [];
    return {
        record,
        items,
        chosen: new Set(),
        focus: new Set(),
        asked: new Set(),
        thread: [],
        status: "idle",
        pending: null,
        keep: null,
        recordId: null,
        sentMessages: 0,
    };
}

let entry = null;

function redraw() {
    render(state, entry, actions);
}

// One bridge request for the current load; null when a newer load came meanwhile (its answer is dropped). A reply
// that asks for sign-in shows the sign-in line.
async function call(type, fields = {}) {
    const mine = generation;
    const reply = bridge ? await bridge.request({ type, ...fields }) : { ok: false, error: "" };
    if (mine !== generation)
        return null;
    if (reply.ok === false && reply.needLogin === true)
        state.needLogin = typeof reply.error === "string" ? reply.error : "";
    return reply;
}

function failure(reply) {
    return { status: "failed", error: typeof reply.error === "string" ? reply.error : "", code: reply.code };
}

async function translate() {
    entry.translation = { status: "loading" };
    redraw();
    const reply = await call("qz:translate", { text: entry.term, action: newActionId() });
    if (!reply)
        return;
    if (reply.ok && isObject(reply.data)) {
        const { translated, termType } = reply.data;
        entry.translation = { status: "done", text: typeof translated === "string" ? translated : "" };
        if (typeof termType === "string" && termType)
            entry.termType = termType;
    } else {
        entry.translation = failure(reply);
    }
    redraw();
    if (entry.translation.status === "done") {
        lookupEntry();
        explain();
    }
}

async function lookupWords() {
    const texts = [...new Set(entry.words.map((w) => w.key))].slice(0, 40);
    if (texts.length < 2)
        return;
    const reply = await call("qz:lookupBatch", { texts });
    if (!reply || !reply.ok)
        return;
    const items = Array.isArray(reply.data) ? reply.data : isObject(reply.data) ? reply.data.items : null;
    for (const item of Array.isArray(items) ? items : []) {
        if (isObject(item) && typeof item.text === "string" && isObject(item.entry))
            entry.known.set(item.text.toLowerCase(), item.entry);
    }
    redraw();
}

async function lookupEntry() {
    const reply = await call("qz:lookupEntry", { text: entry.term, termType: entry.termType });
    if (!reply || !reply.ok || !isObject(reply.data))
        return;
    entry.entry = isObject(reply.data.entry) ? reply.data.entry : null;
    redraw();
}

async function explain() {
    const action = newActionId();
    entry.explain = { status: "loading" };
    redraw();
    const fields = {
        term: entry.term,
        termType: entry.termType,
        dimensions: state.settings.visibleDimensions,
        action,
    };
    if (entry.context !== entry.term) {
        fields.context = entry.context;
        fields.includeContext = true;
    }
    const reply = await call("qz:aiExplain", fields);
    if (!reply)
        return;
    entry.explain =
        reply.ok && isObject(reply.data)
            ? { status: "done", sections: isObject(reply.data.sections) ? reply.data.sections : {} }
            : failure(reply);
    redraw();
}

function markedTerms() {
    return [...entry.marked.values()].map((w) => w.text);
}

async function toggleWord(key) {
    const word = entry.words.find((w) => w.key === key);
    if (!word)
        return;
    if (entry.marked.has(key)) {
        entry.marked.delete(key);
        redraw();
        return;
    }
    const mark = { text: word.text, sense: { status: "loading" } };
    entry.marked.set(key, mark);
    redraw();
    const reply = await call("qz:contextSense", {
        term: word.text,
        termType: "word",
        context: entry.term,
        action: newActionId(),
    });
    if (!reply || entry.marked.get(key) !== mark)
        return;
    mark.sense =
        reply.ok && isObject(reply.data) && typeof reply.data.sense === "string"
            ? { status: "done", text: reply.data.sense }
            : { status: "failed" };
    redraw();
}

function savedFrom(reply) {
    if (!reply.ok || !isObject(reply.data))
        return failure(reply);
    const saved = Array.isArray(reply.data.saved) ? reply.data.saved.filter(isObject) : [];
    return { status: "done", queued: reply.data.queued === true, saved };
}

async function runSave(kind, type, fields) {
    entry.save = { status: "saving", kind };
    entry.picker = null;
    redraw();
    const reply = await call(type, fields);
    if (!reply)
        return;
    entry.save = { ...savedFrom(reply), kind };
    redraw();
}

function saveSentence() {
    const fields = { sentence: entry.term, context: entry.context, items: [] };
    if (entry.translation.status === "done" && entry.translation.text)
        fields.translation = entry.translation.text;
    return runSave("sentence", "qz:saveMarks", fields);
}

function saveMarked() {
    const items = [...entry.marked.entries()].map(([key, w]) => {
        const known = entry.known.get(key);
        const item = { text: w.text, type: "word", fromLibrary: !!known };
        if (known && typeof known.translation === "string")
            item.translation = known.translation;
        return item;
    });
    const fields = { sentence: entry.term, context: entry.context, items };
    if (entry.translation.status === "done" && entry.translation.text)
        fields.translation = entry.translation.text;
    return runSave("marks", "qz:saveMarks", fields);
}

function quickSave() {
    return runSave("note", "qz:quickSave", { text: entry.term });
}

async function markListen() {
    entry.listen = { status: "saving" };
    redraw();
    const reply = await call("qz:markListen", { texts: [entry.term, ...markedTerms()] });
    if (!reply)
        return;
    entry.listen = reply.ok ? { status: "done", queued: !!(reply.data && reply.data.queued) } : failure(reply);
    redraw();
}

async function speak(text) {
    await call("qz:speak", { text });
}

async function flushQueue() {
    entry.flush = { status: "saving" };
    redraw();
    const reply = await call("qz:flushQueue");
    if (!reply)
        return;
    entry.flush =
        reply.ok && isObject(reply.data) ? { status: "done", remaining: Number(reply.data.remaining) || 0 } : failure(reply);
    redraw();
}

// The category paths by id, from "qz:categories" ([{id, parentId, name}]); asked for once per load.
async function categoryPaths() {
    if (entry.categories)
        return entry.categories;
    const reply = await call("qz:categories");
    if (!reply || !reply.ok || !Array.isArray(reply.data))
        return reply ? null : undefined;
    const byId = new Map(reply.data.filter(isObject).map((c) => [String(c.id).toLowerCase(), c]));
    const pathOf = (category, depth = 0) => {
        const parent = category.parentId ? byId.get(String(category.parentId).toLowerCase()) : null;
        const name = typeof category.name === "string" ? category.name : "";
        return parent && depth < 8 ? `${pathOf(parent, depth + 1)} / ${name}` : name;
    };
    entry.categories = [...byId.entries()]
        .map(([id, c]) => ({ id, path: pathOf(c), order: Number(c.sortOrder) || 0 }))
        .sort((a, b) => a.path.localeCompare(b.path));
    return entry.categories;
}

function savedEntry() {
    return entry.save && entry.save.saved && entry.save.saved.length ? entry.save.saved[0] : null;
}

async function openPicker() {
    const saved = savedEntry();
    if (!saved)
        return;
    const current = new Set((Array.isArray(saved.categories) ? saved.categories : []).map((c) => String(c.id).toLowerCase()));
    entry.picker = { kind: "choose", status: "loading", chosen: current };
    redraw();
    const list = await categoryPaths();
    if (list === undefined || !entry.picker)
        return;
    entry.picker = list ? { ...entry.picker, status: "ready" } : { ...entry.picker, status: "failed" };
    redraw();
}

async function suggest() {
    const saved = savedEntry();
    if (!saved)
        return;
    entry.picker = { kind: "suggest", status: "loading", chosen: new Set() };
    redraw();
    const reply = await call("qz:suggestCategories", { entryIds: [saved.id], action: newActionId() });
    if (!reply || !entry.picker)
        return;
    const list = reply.ok ? await categoryPaths() : null;
    if (list === undefined || !entry.picker)
        return;
    if (!reply.ok || !list) {
        entry.picker = { ...entry.picker, ...failure(reply) };
        redraw();
        return;
    }
    const mine = (Array.isArray(reply.data) ? reply.data : []).find(
        (s) => isObject(s) && String(s.entryId).toLowerCase() === String(saved.id).toLowerCase());
    const ids = (mine && Array.isArray(mine.candidates) ? mine.candidates : [])
        .filter(isObject)
        .map((c) => String(c.categoryId).toLowerCase())
        .filter((id) => list.some((c) => c.id === id));
    entry.picker = { ...entry.picker, status: "ready", candidates: ids, chosen: new Set(ids.slice(0, 1)) };
    redraw();
}

function toggleCategory(id) {
    if (!entry.picker)
        return;
    if (entry.picker.chosen.has(id))
        entry.picker.chosen.delete(id);
    else
        entry.picker.chosen.add(id);
    redraw();
}

async function applyCategories() {
    const saved = savedEntry();
    const picker = entry.picker;
    if (!saved || !picker)
        return;
    picker.status = "saving";
    redraw();
    const reply = await call("qz:setEntryCategories", {
        entryId: saved.id,
        categoryIds: [...picker.chosen],
        source: picker.kind === "suggest" ? "ai" : "user",
    });
    if (!reply)
        return;
    if (reply.ok) {
        const refs = isObject(reply.data) && Array.isArray(reply.data.categories) ? reply.data.categories : null;
        saved.categories = refs || [...picker.chosen].map((id) => ({
            id,
            path: (entry.categories || []).find((c) => c.id === id)?.path ?? "",
        }));
        entry.picker = null;
    } else {
        entry.picker = { ...picker, ...failure(reply) };
    }
    redraw();
}

function closePicker() {
    entry.picker = null;
    redraw();
}

async function saveRelated(child) {
    entry.related.set(child, "saving");
    redraw();
    const reply = await call("qz:saveRelated", {
        parentTerm: entry.term,
        parentType: entry.termType,
        childText: child,
        childType: guessType(child),
    });
    if (!reply)
        return;
    entry.related.set(child, reply.ok ? "done" : "failed");
    redraw();
}

async function distill() {
    if (entry.explain.status !== "done")
        return;
    entry.distill = { status: "loading" };
    redraw();
    const fields = {
        term: entry.term,
        termType: entry.termType,
        sectionsJson: JSON.stringify(entry.explain.sections),
        thread: entry.followup.thread,
        locale: state.settings.uiLanguage,
        action: newActionId(),
    };
    if (entry.context !== entry.term)
        fields.context = entry.context;
    if (entry.marked.size)
        fields.markedTerms = markedTerms();
    const reply = await call("qz:aiDistill", fields);
    if (!reply)
        return;
    if (reply.ok && isObject(reply.data) && Array.isArray(reply.data.terms)) {
        const terms = reply.data.terms.filter(
            (x) => isObject(x) && typeof x.term === "string" && typeof x.termType === "string");
        entry.distill = { status: "ready", terms, listen: new Set() };
    } else {
        entry.distill = failure(reply);
    }
    redraw();
}

function toggleDistillListen(index) {
    const d = entry.distill;
    if (!d || !d.listen)
        return;
    if (d.listen.has(index))
        d.listen.delete(index);
    else
        d.listen.add(index);
    redraw();
}

function saveDistilled() {
    const d = entry.distill;
    if (!d || !d.terms)
        return;
    const items = d.terms.map((x, i) => ({
        term: x.term,
        termType: x.termType,
        sections: x.sections ?? null,
        listen: d.listen.has(i),
    }));
    entry.distill = null;
    return runSave("distill", "qz:distillSave", { items, citation: entry.context });
}

async function askFollowup(question) {
    const f = entry.followup;
    const text = question.trim();
    if (!text || f.status === "loading" || f.limited)
        return false;
    f.status = "loading";
    f.pending = text;
    f.error = null;
    redraw();
    const fields = {
        term: entry.term,
        termType: entry.termType,
        thread: f.thread,
        question: text,
        suggestNext: true,
        action: newActionId(),
    };
    if (entry.context !== entry.term)
        fields.context = entry.context;
    if (entry.explain.status === "done")
        fields.sectionsJson = JSON.stringify(entry.explain.sections);
    if (entry.marked.size)
        fields.markedTerms = markedTerms();
    const reply = await call("qz:aiFollowup", fields);
    if (!reply)
        return true;
    f.pending = null;
    if (reply.ok && isObject(reply.data)) {
        const d = reply.data;
        f.thread = [...f.thread, { role: "user", content: text },
                    { role: "assistant", content: typeof d.answer === "string" ? d.answer : "" }];
        f.next = typeof d.nextQuestion === "string" ? d.nextQuestion : null;
        f.used = Number.isFinite(d.roundsUsed) ? d.roundsUsed : null;
        f.max = Number.isFinite(d.roundsMax) ? d.roundsMax : null;
        f.limited = f.used !== null && f.max !== null && f.used >= f.max;
        f.status = "idle";
    } else {
        Object.assign(f, failure(reply));
        f.question = text;
        f.limited = reply.code === "FOLLOWUP_LIMIT";
    }
    redraw();
    return true;
}

function toggleChange(ordinal) {
    const g = entry.grammar;
    if (!g)
        return;
    if (g.chosen.has(ordinal))
        g.chosen.delete(ordinal);
    else
        g.chosen.add(ordinal);
    redraw();
}

async function askGrammar(question) {
    const g = entry.grammar;
    const text = question.trim();
    if (!g || !text || g.status === "loading")
        return false;
    const focus = [...(g.focus.size ? g.focus : g.chosen)].sort((a, b) => a - b);
    g.status = "loading";
    g.pending = text;
    g.error = null;
    redraw();
    const reply = await call("qz:grammarAsk", {
        record: g.record,
        thread: g.thread,
        question: text,
        focus,
        action: newActionId(),
    });
    if (!reply)
        return true;
    g.pending = null;
    if (reply.ok && isObject(reply.data)) {
        g.thread = [...g.thread, { role: "user", content: text },
                    { role: "assistant", content: typeof reply.data.answer === "string" ? reply.data.answer : "" }];
        for (const n of focus)
            g.asked.add(n);
        g.status = "idle";
    } else {
        Object.assign(g, failure(reply));
    }
    redraw();
    return true;
}

const recordKeys = ["id", "draft", "output", "meaning", "mode", "scene", "inputLang", "app", "host", "items"];

async function keepGrammar() {
    const g = entry.grammar;
    if (!g || (g.keep && g.keep.status === "saving"))
        return;
    g.keep = { status: "saving" };
    redraw();
    const distilled = await call("qz:grammarDistill", {
        record: g.record,
        thread: g.thread,
        asked: [...g.asked].sort((a, b) => a - b),
        chosen: [...g.chosen].sort((a, b) => a - b),
        action: newActionId(),
    });
    if (!distilled)
        return;
    if (!distilled.ok) {
        g.keep = failure(distilled);
        redraw();
        return;
    }
    const points = isObject(distilled.data) && Array.isArray(distilled.data.points) ? distilled.data.points : [];
    let reply;
    const messages = g.thread.slice(g.sentMessages);
    if (g.recordId) {
        reply = await call("qz:writingAppend", { recordId: g.recordId, messages, points });
    } else {
        const fields = {};
        for (const key of recordKeys) {
            if (key in g.record)
                fields[key] = g.record[key];
        }
        fields.messages = messages;
        fields.points = points;
        fields.chosen = [...g.chosen].sort((a, b) => a - b);
        reply = await call("qz:writingSave", fields);
        if (reply && reply.ok)
            g.recordId = isObject(reply.data) && typeof reply.data.id === "string" ? reply.data.id
                       : typeof g.record.id === "string" ? g.record.id : null;
    }
    if (!reply)
        return;
    if (reply.ok)
        g.sentMessages += messages.length;
    g.keep = reply.ok ? { status: "done" } : failure(reply);
    redraw();
}

function focusChanges(value) {
    const g = entry && entry.grammar;
    if (!g)
        return;
    const numbers = (Array.isArray(value) ? value : [value]).filter((n) => Number.isInteger(n) && n > 0);
    g.focus = new Set(numbers);
    redraw();
}

function signIn() {
    if (bridge)
        bridge.say("needLogin");
}

function start(load) {
    generation += 1;
    state.load = load;
    state.needLogin = null;
    entry = load.sentence ? freshEntry(load) : null;
    clearFields();
    redraw();
    if (!entry)
        return;
    translate();
    lookupWords();
}

const actions = {
    retryTranslate: () => translate(),
    retryExplain: () => explain(),
    toggleWord,
    saveSentence,
    saveMarked,
    quickSave,
    markListen,
    speak,
    flushQueue,
    openPicker,
    suggest,
    toggleCategory,
    applyCategories,
    closePicker,
    saveRelated,
    distill,
    toggleDistillListen,
    saveDistilled,
    askFollowup,
    toggleChange,
    askGrammar,
    keepGrammar,
    signIn,
};

function showToast(text) {
    state.toast = typeof text === "string" ? text : "";
    window.clearTimeout(toastTimer);
    toastTimer = window.setTimeout(() => {
        state.toast = null;
        redraw();
    }, 3000);
    redraw();
}

function setDark(dark) {
    state.dark = dark === true;
    document.documentElement.dataset.theme = state.dark ? "dark" : "light";
}

function onEvent(event, data) {
    switch (event) {
    case "load": {
        if (!isObject(data))
            return;
        state.settings = readSettings(data.settings);
        setLanguage(state.settings.uiLanguage);
        setDark(data.dark);
        start({
            nonce: data.nonce,
            sentence: typeof data.sentence === "string" ? data.sentence.trim() : "",
            context: typeof data.context === "string" ? data.context.trim() : "",
            sourceHost: typeof data.sourceHost === "string" ? data.sourceHost : "",
            grammar: isObject(data.grammar) ? data.grammar : null,
            followup: data.followup ?? null,
        });
        break;
    }
    case "settings":
        state.settings = readSettings(data);
        setLanguage(state.settings.uiLanguage);
        redraw();
        break;
    case "theme":
        setDark(isObject(data) && data.dark === true);
        redraw();
        break;
    case "loggedIn":
        state.needLogin = null;
        if (state.load)
            start(state.load);
        else
            redraw();
        break;
    case "grammarFocus":
        focusChanges(data);
        break;
    case "toast":
        showToast(data);
        break;
    default:
        break;
    }
}

// The interface language the application named in the page's address ("?lang=es"); English without one.
function addressLanguage() {
    return new URLSearchParams(window.location.search).get("lang") ?? "en";
}

async function main() {
    setLanguage(addressLanguage());
    setDark(window.matchMedia && window.matchMedia("(prefers-color-scheme: dark)").matches);
    await render.mount(document.getElementById("host"));
    redraw();
    try {
        bridge = await openBridge();
    } catch {
        bridge = null;
    }
    window.__vantrop.attach(onEvent);
    if (bridge)
        bridge.say("ready");
}

main();
