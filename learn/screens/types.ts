// The learning library as the core's learn methods return it.

export type CalloutTone = "info" | "tip" | "warning";

export type Block =
  | { type: "p" | "h2" | "why"; text: string }
  | { type: "list"; items: string[]; ordered: boolean }
  | { type: "callout"; tone: CalloutTone; title?: string; text: string }
  | { type: "compare"; columns: [string, string]; rows: [string, string, string][] }
  | { type: "example"; title: string; text: string };

export interface Article {
  slug: string;
  level: string;
  title: string;
  summary: string;
  reading_minutes: number;
  key_points: string[];
  blocks: Block[];
  related: string[];
  glossary_terms: string[];
}

export interface GlossaryEntry {
  slug: string;
  term: string;
  aka: string[];
  definition: string;
  level: string;
  article?: string;
}

export interface ArticleCard {
  slug: string;
  title: string;
  summary: string;
}

export interface LevelSection {
  level: string;
  order: number;
  label_vi: string;
  goal_vi: string;
  articles: ArticleCard[];
}

export interface ArticlePageData {
  article: Article;
  level_label_vi: string;
  glossary: GlossaryEntry[];
  related: { slug: string; title: string }[];
}
