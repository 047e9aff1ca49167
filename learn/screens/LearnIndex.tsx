// The library index: one section per level, in order, with a card per article.
import { Card, Notice, PageFrame, Spinner, useLinks } from "../../shell/ui";
import type { LevelSection } from "./types";
import { useCoreCall } from "./useCore";
import "./learn.css";

export function LearnIndex() {
  const sections = useCoreCall<LevelSection[]>("articlesByLevel", {}, "");
  return (
    <PageFrame title="Học du lịch quốc tế" description="5 cấp độ, có sẵn offline.">
      {sections.state === "loading" && <Spinner />}
      {sections.state === "failed" && <Notice kind="danger">{sections.message}</Notice>}
      {sections.state === "ready" && sections.value.map((section) => <LevelBlock key={section.level} section={section} />)}
    </PageFrame>
  );
}

function LevelBlock({ section }: { section: LevelSection }) {
  const { link: Link, learnHref } = useLinks();
  const headingId = `learn-level-${section.level}`;
  return (
    <section class="learn-level" aria-labelledby={headingId}>
      <h2 id={headingId} class="learn-level-title">
        {`${section.order}. ${section.label_vi}`}
      </h2>
      <p class="learn-level-goal">{section.goal_vi}</p>
      <ul class="learn-grid">
        {section.articles.map((article) => (
          <li key={article.slug}>
            <Link href={learnHref(article.slug)} class="learn-card-link">
              <Card class="learn-card">
                <strong class="learn-card-title">{article.title}</strong>
                <span class="learn-card-summary">{article.summary}</span>
              </Card>
            </Link>
          </li>
        ))}
      </ul>
    </section>
  );
}
