#include "DemoWords.h"

namespace tools::demowords {

namespace {

constexpr Word Surnames[] = {
    {u"王", "wang"},  {u"李", "li"},    {u"张", "zhang"}, {u"刘", "liu"},  {u"陈", "chen"},
    {u"杨", "yang"},  {u"黄", "huang"}, {u"赵", "zhao"},  {u"吴", "wu"},   {u"周", "zhou"},
    {u"徐", "xu"},    {u"孙", "sun"},   {u"马", "ma"},    {u"朱", "zhu"},  {u"胡", "hu"},
    {u"郭", "guo"},   {u"何", "he"},    {u"林", "lin"},   {u"罗", "luo"},  {u"高", "gao"},
    {u"郑", "zheng"}, {u"梁", "liang"}, {u"谢", "xie"},   {u"宋", "song"}, {u"唐", "tang"},
    {u"韩", "han"},   {u"冯", "feng"},  {u"邓", "deng"},  {u"曹", "cao"},  {u"彭", "peng"},
    {u"曾", "zeng"},  {u"肖", "xiao"},  {u"田", "tian"},  {u"董", "dong"}, {u"潘", "pan"},
    {u"袁", "yuan"},  {u"蔡", "cai"},   {u"蒋", "jiang"}, {u"余", "yu"},   {u"欧阳", "ouyang"},
};

constexpr Word GivenNameCharacters[] = {
    {u"伟", "wei"},  {u"芳", "fang"},  {u"娜", "na"},   {u"敏", "min"},  {u"静", "jing"},
    {u"丽", "li"},   {u"强", "qiang"}, {u"磊", "lei"},  {u"军", "jun"},  {u"洋", "yang"},
    {u"勇", "yong"}, {u"艳", "yan"},   {u"杰", "jie"},  {u"娟", "juan"}, {u"涛", "tao"},
    {u"明", "ming"}, {u"超", "chao"},  {u"秀", "xiu"},  {u"霞", "xia"},  {u"平", "ping"},
    {u"刚", "gang"}, {u"英", "ying"},  {u"华", "hua"},  {u"玉", "yu"},   {u"兰", "lan"},
    {u"建", "jian"}, {u"国", "guo"},   {u"文", "wen"},  {u"辉", "hui"},  {u"鹏", "peng"},
    {u"宇", "yu"},   {u"浩", "hao"},   {u"欣", "xin"},  {u"怡", "yi"},   {u"婷", "ting"},
    {u"雪", "xue"},  {u"琳", "lin"},   {u"晨", "chen"}, {u"博", "bo"},   {u"思", "si"},
    {u"雨", "yu"},   {u"佳", "jia"},   {u"子", "zi"},   {u"轩", "xuan"}, {u"涵", "han"},
    {u"嘉", "jia"},  {u"俊", "jun"},   {u"海", "hai"},  {u"红", "hong"}, {u"春", "chun"},
    {u"志", "zhi"},  {u"晓", "xiao"},  {u"天", "tian"}, {u"诗", "shi"},  {u"可", "ke"},
    {u"东", "dong"}, {u"云", "yun"},   {u"凯", "kai"},  {u"慧", "hui"},  {u"萍", "ping"},
};

constexpr Word TitlePrefixes[] = {
    {u"中国", "zhongguo"}, {u"世界", "shijie"},   {u"现代", "xiandai"}, {u"古代", "gudai"},
    {u"实用", "shiyong"},  {u"简明", "jianming"}, {u"少儿", "shaoer"},  {u"大众", "dazhong"},
    {u"图解", "tujie"},    {u"新编", "xinbian"},  {u"基础", "jichu"},   {u"经典", "jingdian"},
};

constexpr Word TitleSubjects[] = {
    {u"历史", "lishi"},     {u"文学", "wenxue"}, {u"哲学", "zhexue"},     {u"数学", "shuxue"},
    {u"物理", "wuli"},      {u"化学", "huaxue"}, {u"生物", "shengwu"},    {u"地理", "dili"},
    {u"经济", "jingji"},    {u"管理", "guanli"}, {u"心理学", "xinlixue"}, {u"计算机", "jisuanji"},
    {u"编程", "biancheng"}, {u"美术", "meishu"}, {u"音乐", "yinyue"},     {u"摄影", "sheying"},
    {u"烹饪", "pengren"},   {u"园艺", "yuanyi"}, {u"医学", "yixue"},      {u"天文", "tianwen"},
    {u"建筑", "jianzhu"},   {u"诗词", "shici"},  {u"书法", "shufa"},      {u"英语", "yingyu"},
};

constexpr Word TitleSuffixes[] = {
    {u"导论", "daolun"},   {u"教程", "jiaocheng"}, {u"手册", "shouce"},   {u"简史", "jianshi"},
    {u"入门", "rumen"},    {u"概论", "gailun"},    {u"精选", "jingxuan"}, {u"百科", "baike"},
    {u"故事", "gushi"},    {u"研究", "yanjiu"},    {u"词典", "cidian"},   {u"图鉴", "tujian"},
    {u"十讲", "shijiang"}, {u"习题集", "xitiji"},
};

constexpr std::u16string_view ItemRemarks[] = {
    u"精装本",       u"平装本", u"校友捐赠", u"二楼书架", u"三楼阅览室",
    u"封面略有破损", u"附光盘", u"新购入",   u"复本两册", u"含插图",
};

constexpr std::u16string_view LendNotes[] = {
    u"教学用", u"备课", u"课题研究", u"假期阅读", u"续借", u"急用", u"读书会",
};

constexpr std::u16string_view ReturnNotes[] = {
    u"完好", u"按时归还", u"封面有折痕", u"有笔记划线", u"书页受潮", u"已检查",
};

} // namespace

std::span<const Word> surnames() {
    return Surnames;
}
std::span<const Word> givenNameCharacters() {
    return GivenNameCharacters;
}
std::span<const Word> titlePrefixes() {
    return TitlePrefixes;
}
std::span<const Word> titleSubjects() {
    return TitleSubjects;
}
std::span<const Word> titleSuffixes() {
    return TitleSuffixes;
}
std::span<const std::u16string_view> itemRemarks() {
    return ItemRemarks;
}
std::span<const std::u16string_view> lendNotes() {
    return LendNotes;
}
std::span<const std::u16string_view> returnNotes() {
    return ReturnNotes;
}

} // namespace tools::demowords
