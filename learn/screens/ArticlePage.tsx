// One learning article: level badge and reading time, key points, the body blocks, and beside
// them the glossary cards and further reading. Unknown slugs show one line and nothing else.
import { Badge, Card, Notice, PageFrame, Spinner, lineIcon, useLinks } from "../../shell/ui";
import { BlockView } from "./Blocks";
import type { ArticlePageData } from "./types";
import { useCoreCall } from "./useCore";
import "./learn.css";

const IconClock = lineIcon(
  <>
    <circle cx="12" cy="12" r="9" />
    <path d="M12 7v5l3 2" />
  </>,
  { size: 16, strokeWidth: 1.8 },
);
const IconTick = lineIcon(<path d="m5 12.5 4.5 4.5L19 7.5" />, { size: 16, strokeWidth: 2.2 });

export function ArticlePage({ slug }: { slug: string }) {
  const page = useCoreCall<ArticlePageData | null>("articleBySlug", { slug }, slug);
  if (page.state === "loading") return <Spinner />;
  if (page.state === "failed") return <Notice kind="danger">{page.message}</Notice>;
  if (page.value === null) return <p class="learn-missing">Không tìm thấy bài viết.</p>;
  return <ArticleView data={page.value} />;
}

function ArticleView({ data }: { data: ArticlePageData }) {
  const { link: Link } = useLinks();
  const { article } = data;
  return (
    <PageFrame
      eyebrow={
        <Link href="/learn" class="learn-back">
          ← Học
        </Link>
      }
      title={article.title}
      description={article.summary}
    >
      <div class="learn-article">
        <div class="learn-main">
          <p class="learn-meta">
            <Badge tone="brand">{data.level_label_vi}</Badge>
            <span class="learn-minutes">
              <IconClock />
              {`${article.reading_minutes} phút`}
            </span>
          </p>
          <Card class="learn-points">
            <ul aria-label="Ý chính">
              {article.key_points.map((point, i) => (
                <li key={i}>
                  <span class="learn-tick" role="img" aria-label="Đã nắm">
                    <IconTick />
                  </span>
                  {point}
                </li>
              ))}
            </ul>
          </Card>
          <div class="learn-body">
            {article.blocks.map((block, i) => (
              <BlockView key={i} block={block} />
            ))}
          </div>
        </div>
        <SideColumn data={data} />
      </div>
    </PageFrame>
  );
}

function SideColumn({ data }: { data: ArticlePageData }) {
  const { link: Link, learnHref } = useLinks();
  return (
    <aside class="learn-side" aria-label="Thuật ngữ và bài liên quan">
      {data.glossary.map((entry) => (
        <Card key={entry.slug} as="article" class="learn-term" aria-labelledby={`learn-term-${entry.slug}`}>
          <strong id={`learn-term-${entry.slug}`}>{entry.term}</strong>
          <p>{entry.definition}</p>
        </Card>
      ))}
      {data.related.length > 0 && (
        <nav class="learn-related" aria-label="Bài liên quan">
          {data.related.map((other) => (
            <Link key={other.slug} href={learnHref(other.slug)}>
              {`→ ${other.title}`}
            </Link>
          ))}
        </nav>
      )}
    </aside>
  );
}
