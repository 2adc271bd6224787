"""Sentences of English and Chinese prose, drawn at random from a vocabulary of common words with
Zipf-like odds (the n-th word about 1/n as likely as the first), with the punctuation each language
uses: ASCII in English; full-width commas, stops, quotation marks and brackets in Chinese, with
now and then a number or a Latin name in it."""

from __future__ import annotations

import random

ENGLISH = """the of and to a in is it you that he was for on are with as I his they be at one have this
from or had by hot word but what some we can out other were all there when up use your how said an
each she which do their time if will way about many then them write would like so these her long make
thing see him two has look more day could go come did number sound no most people my over know water
than call first who may down side been now find any new work part take get place made live where after
back little only round man year came show every good me give our under name very through just form
sentence great think say help low line differ turn cause much mean before move right boy old too same
tell does set three want air well also play small end put home read hand port large spell add even land
here must big high such follow act why ask men change went light kind off need house picture try us
again animal point mother world near build self earth father head stand own page should country found
answer school grow study still learn plant cover food sun four between state keep eye never last let
thought city tree cross farm hard start might story saw far sea draw left late run while press close
night real life few north open seem together next white children begin got walk example ease paper
group always music those both mark often letter until mile river car feet care second book carry took
science eat room friend began idea fish mountain stop once base hear horse cut sure watch colour face
wood main enough plain girl usual young ready above ever red list though feel talk bird soon body dog
family direct pose leave song measure door product black short numeral class wind question happen
complete ship area half rock order fire south problem piece told knew pass since top whole king space
heard best hour better true during hundred five remember step early hold west ground interest reach
fast verb sing listen six table travel less morning ten simple several vowel toward war lay against
pattern slow centre love person money serve appear road map rain rule govern pull cold notice voice
unit power town fine certain fly fall lead cry dark machine note wait plan figure star box noun field
rest correct able pound done beauty drive stood contain front teach week final gave green oh quick
develop ocean warm free minute strong special mind behind clear tail produce fact street inch multiply
nothing course stay wheel full force blue object decide surface deep moon island foot system busy test
record boat common gold possible plane stead dry wonder laugh thousand ago ran check game shape equate
miss brought heat snow tyre bring yes distant fill east paint language among""".split()
ENGLISH_FORMS = ["don't", "it's", "we're", "can't", "isn't", "you'll", "they've", "I'm", "won't", "that's"]

CHINESE = """的 一 是 在 不 了 有 和 人 这 中 大 为 上 个 国 我 以 要 他 时 来 用 们 生 到 作 地 于 出 就 分 对 成 会
可 主 发 年 动 同 工 也 能 下 过 子 说 产 种 面 而 方 后 多 定 行 学 法 所 民 得 经 十 三 之 进 着 等 部 度 家 电 力
里 如 水 化 高 自 二 理 起 小 物 现 实 加 量 都 两 体 制 机 当 使 点 从 业 本 去 把 性 好 应 开 它 合 还 因 由 其 些
然 前 外 天 政 四 日 那 社 义 事 平 形 相 全 表 间 样 与 关 各 重 新 线 内 数 正 心 反 你 明 看 原 又 么 利 比 或 但
质 气 第 向 道 命 此 变 条 只 没 结 解 问 意 建 月 公 无 系 军 很 情 者 最 立 代 想 已 通 并 提 直 题 党 程 展 五 果
料 象 员 革 位 入 常 文 总 次 品 式 活 设 及 管 特 件 长 求 老 头 基 资 边 流 路 级 少 图 山 统 接 知 较 将 组 见 计
别 她 手 角 期 根 论 运 农 指 几 九 区 强 放 决 西 被 干 做 必 战 先 回 则 任 取 据 处 队 南 给 色 光 门 即 保 治 北
造 百 规 热 领 七 海 口 东 导 器 压 志 世 金 增 争 济 阶 油 思 术 极 交 受 联 什 认 六 共 权 收 证 改 清 美 再 采 转
更 单 风 切 打 白 教 速 花 带 安 场 身 车 例 真 务 具 万 每 目 至 达 走 积 示 议 声 报 斗 完 类 八 离 华 名 确 才 科
张 信 马 节 话 米 整 空 元 况 今 集 温 传 土 许 步 群 广 石 记 需 段 研 界 拉 林 律 叫 且 究 观 越 织 装 影 算 低 持
音 众 书 布 复 容 儿 须 际 商 非 验 连 断 深 难 近 矿 千 周 委 素 技 备 半 办 青 省 列 习 响 约 支 般 史 感 劳 便 团
往 酸 历 市 克 何 除 消 构 府 称 太 准 精 值 号 率 族 维 划 选 标 写 存 候 毛 亲 快 效 斯 院 查 江 型 眼 王 按 格 养
易 置 派 层 片 始 却 专 状 育 厂 京 识 适 属 圆 包 火 住 调 满 县 局 照 参 红 细 引 听 该 铁 价 严 我们 他们 自己 这个
没有 什么 一个 时候 知道 现在 可以 因为 所以 如果 已经 还是 事情 问题 今天 明天 朋友 学生 老师 中国 世界 工作 生活
时间 地方 东西 孩子 学校 城市 历史 文化 经济 社会 发展 研究 技术 计算机 程序 文字 编码 加密 解密 安全 信息 网络 大家
一起 开始 觉得 希望 应该 需要 非常 特别 一直 终于 突然 于是 然后 虽然 但是 而且 或者 不过 只是 就是 还有 这样""".split()
CHINESE_CLAUSE_END = ["，"] * 8 + ["、", "；", "："]
CHINESE_SENTENCE_END = ["。"] * 8 + ["？", "！", "……"]
CHINESE_EXTRAS = ["2024年", "3月", "15日", "100", "UTF-8", "Unicode", "CPU", "第1章", "50%", "iPhone"]


def _zipf_weights(count: int) -> list[float]:
    return [1 / rank for rank in range(1, count + 1)]


_ENGLISH_WEIGHTS = _zipf_weights(len(ENGLISH))
_CHINESE_WEIGHTS = _zipf_weights(len(CHINESE))


def english_sentence(rng: random.Random) -> str:
    """A sentence of 4 to 24 words with a capital, commas now and then, sometimes a contraction, a
    number, a quotation or a remark in brackets, an end mark and a space after it."""
    words = rng.choices(ENGLISH, _ENGLISH_WEIGHTS, k=rng.randint(4, 24))
    for index in range(len(words)):
        roll = rng.random()
        if roll < 0.03:
            words[index] = rng.choice(ENGLISH_FORMS)
        elif roll < 0.04:
            words[index] = str(rng.randint(1, 2024))
        elif roll < 0.10 and index + 1 < len(words):
            words[index] += ","
    if rng.random() < 0.08 and len(words) > 4:
        start = rng.randrange(1, len(words) - 2)
        words[start] = "(" + words[start]
        words[start + 1] += ")"
    sentence = " ".join(words)
    sentence = sentence[0].upper() + sentence[1:] + rng.choice(".........?!;:")
    if rng.random() < 0.1:
        sentence = '"' + sentence + '"'
    return sentence + " "


def chinese_sentence(rng: random.Random) -> str:
    """A sentence of one to four clauses of 2 to 8 words, separated by full-width commas, enumeration
    commas and the like, sometimes quoted or with a title in book marks, ended by a full-width stop."""
    clauses = []
    for _ in range(rng.randint(1, 4)):
        words = rng.choices(CHINESE, _CHINESE_WEIGHTS, k=rng.randint(2, 8))
        if rng.random() < 0.05:
            words.insert(rng.randrange(len(words) + 1), rng.choice(CHINESE_EXTRAS))
        if rng.random() < 0.05:
            words.append("《" + "".join(rng.choices(CHINESE, k=2)) + "》")
        if rng.random() < 0.05:
            words.append("（" + "".join(rng.choices(CHINESE, k=3)) + "）")
        clauses.append("".join(words))
    sentence = "".join(clause + rng.choice(CHINESE_CLAUSE_END) for clause in clauses[:-1]) + clauses[-1]
    sentence += rng.choice(CHINESE_SENTENCE_END)
    if rng.random() < 0.1:
        sentence = "“" + sentence + "”"
    return sentence
