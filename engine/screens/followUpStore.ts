// Where the follow-up panel keeps what outlives a screen: the remembered questions (per user, in
// the data folder) and the labels it reads once from the core's vocabulary.
import { useEffect, useState } from "preact/hooks";
import { loadUiState, saveUiState } from "../../shell/lib/uiState";
import { call } from "../../shell/rpc";
import { readSeenMap, rememberQuestions, SEEN_KEY, type Labelled, type SeenMap } from "./followUp";
import type { Question } from "./types";

/** The remembered map; an unreadable or missing value counts as empty. */
export async function loadSeenQuestions(): Promise<SeenMap> {
  return readSeenMap(await loadUiState(SEEN_KEY));
}

/**
 * The map with the questions added; writes it back when it changed and returns the same object
 * when it did not, so callers can skip a redraw. A failed write is ignored: the panel still works,
 * it only forgets sooner.
 */
export function rememberSeen(map: SeenMap, questions: readonly Question[]): SeenMap {
  const next = rememberQuestions(map, questions);
  if (JSON.stringify(next) === JSON.stringify(map)) return map;
  void saveUiState(SEEN_KEY, next);
  return next;
}

export interface PanelVocabulary {
  heldDocuments: Labelled[];
  passportTypes: Labelled[];
}

interface VocabularyAnswer {
  held_documents?: { value: string; label_vi: string }[];
  passport_types?: { value: string; label_vi: string }[];
}

let vocabulary: Promise<PanelVocabulary> | undefined;

function loadVocabulary(): Promise<PanelVocabulary> {
  if (!vocabulary) {
    vocabulary = call<VocabularyAnswer>("vocabulary").then((v) => ({
      heldDocuments: v.held_documents ?? [],
      passportTypes: v.passport_types ?? [],
    }));
    vocabulary.catch(() => (vocabulary = undefined));
  }
  return vocabulary;
}

const EMPTY: PanelVocabulary = { heldDocuments: [], passportTypes: [] };

/** The held-document and passport-type labels; empty lists until they have arrived. */
export function usePanelVocabulary(): PanelVocabulary {
  const [value, setValue] = useState<PanelVocabulary>(EMPTY);
  useEffect(() => {
    let live = true;
    loadVocabulary()
      .then((v) => live && setValue(v))
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, []);
  return value;
}
